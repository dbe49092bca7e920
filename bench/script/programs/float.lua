local x = 0.0
for i = 1, 1000000 do x = x + 1 / (i * i) end
print(string.format("%.15g", x))
