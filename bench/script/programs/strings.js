var s = "";
for (i = 1; i <= 200000; i++) s = s + "x";
ShowMessage(Length(s));
