function add(a, b) { return a + b; }
var s = 0;
for (var i = 1; i <= 1000000; i++) s = add(s, i) % 1000003;
print(s);
