var a[1000000];
for (i = 0; i < 1000000; i++) a[i] = i % 7;
var s = 0;
for (i = 0; i < 1000000; i++) s = s + a[i];
ShowMessage(s);
