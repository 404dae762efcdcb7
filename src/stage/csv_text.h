// csv_text.h — lines and comma-separated values of the stage data files, read from memory.
#pragma once

#include <cstddef>

struct TextCursor {
    const char* text;
    size_t length;
    size_t pos;
    int lineNumber; // number of the line last returned (1-based)
};

struct TextField {
    const char* begin;
    size_t length;
};

// The next line (without its CR / LF) or 0 at the end of the text.
int nextTextLine(TextCursor& cursor, TextField* line);
// Splits a line on ","; returns the number of fields, of which at most `capacity` are stored.
int splitFields(TextField line, TextField* fields, int capacity);
// A whole field (spaces around allowed) that is an optional sign and decimal digits within int.
int parseIntField(TextField field, int* value);
// A whole field that is a decimal real number (sign, digits, point, exponent).
int parseRealField(TextField field, double* value);
// 1 when the field is empty or only spaces.
int fieldIsBlank(TextField field);
// Copies a field for a message: at most size-1 bytes, control bytes replaced by '?'.
void fieldText(TextField field, char* out, size_t size);
