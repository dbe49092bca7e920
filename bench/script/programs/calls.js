function Add(a, b) { return a + b; }
var s = 0;
for (i = 1; i <= 1000000; i++) s = Add(s, i) % 1000003;
ShowMessage(s);
