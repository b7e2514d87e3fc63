<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="greeting">
        <source>Hello</source>
        <translation>Hallo</translation>
    </message>
    <message id="empty_in_german">
        <source>Not empty</source>
        <translation></translation>
    </message>
</context>
</TS>
