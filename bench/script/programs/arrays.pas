var i, s: Integer; a: array[0..999999] of Integer;
begin
  for i := 0 to 999999 do a[i] := i mod 7;
  s := 0;
  for i := 0 to 999999 do s := s + a[i];
  ShowMessage(s);
end.
