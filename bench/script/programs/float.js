var x = 0.0;
for (i = 1; i <= 1000000; i++) x = x + 1 / (i * i);
ShowMessage(x);
