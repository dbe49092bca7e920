function Fib(n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }
ShowMessage(Fib(27));
