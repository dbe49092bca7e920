var s = "";
for (var i = 1; i <= 200000; i++) s = s + "x";
print(s.length);
