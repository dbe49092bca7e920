var i: Integer; x: Extended;
begin
  x := 0;
  for i := 1 to 1000000 do
    x := x + 1 / (i * i);
  ShowMessage(x);
end.
