local t = {}
for i = 1, 200000 do t[#t + 1] = "x" end
print(#table.concat(t))
