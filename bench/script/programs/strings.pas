var i: Integer; s: String;
begin
  s := '';
  for i := 1 to 200000 do
    s := s + 'x';
  ShowMessage(Length(s));
end.
