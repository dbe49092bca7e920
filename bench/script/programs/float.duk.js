var x = 0.0;
for (var i = 1; i <= 1000000; i++) x = x + 1 / (i * i);
print(x);
