<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="greeting">
        <source>Hello</source>
        <translation>Hello</translation>
    </message>
    <message id="only_in_english">
        <source>English only</source>
        <translation>English only</translation>
    </message>
    <message id="empty_in_german">
        <source>Not empty</source>
        <translation>Not empty</translation>
    </message>
</context>
</TS>
