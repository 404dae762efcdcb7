/*
 * Cuts text held in memory into lines, lines into fields at the commas, and fields into numbers. A
 * TextField only points into the caller's text, so that text must outlive it, and no zero byte
 * marks its end. Both number parsers accept a field as a whole or return 0 and leave *value as it
 * was.
 */
#include "stage/csv_text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int nextTextLine(TextCursor& cursor, TextField* line) {
    if (cursor.pos >= cursor.length) return 0;
    const char* start = cursor.text + cursor.pos;
    size_t rest = cursor.length - cursor.pos;
    const char* newline = static_cast<const char*>(memchr(start, '\n', rest));
    // A last line without a newline still counts, while a newline at the very end adds no empty
    // line.
    size_t length = newline ? size_t(newline - start) : rest;
    cursor.pos += newline ? length + 1 : length;
    if (length > 0 && start[length - 1] == '\r') length--;
    cursor.lineNumber++;
    line->begin = start;
    line->length = length;
    return 1;
}

int splitFields(TextField line, TextField* fields, int capacity) {
    int count = 0;
    size_t fieldStart = 0;
    // The end of the line acts as a last comma: "1,,3" gives three fields, and an empty line gives
    // one empty field.
    for (size_t i = 0; i <= line.length; i++) {
        if (i == line.length || line.begin[i] == ',') {
            if (count < capacity) fields[count] = {line.begin + fieldStart, i - fieldStart};
            count++;
            fieldStart = i + 1;
        }
    }
    return count;
}

static TextField trimmed(TextField field) {
    while (field.length > 0 && (field.begin[0] == ' ' || field.begin[0] == '\t')) {
        field.begin++;
        field.length--;
    }
    while (field.length > 0 && (field.begin[field.length - 1] == ' ' || field.begin[field.length - 1] == '\t'))
        field.length--;
    return field;
}

int parseIntField(TextField field, int* value) {
    field = trimmed(field);
    size_t i = 0;
    int negative = 0;
    if (i < field.length && (field.begin[i] == '-' || field.begin[i] == '+')) {
        negative = field.begin[i] == '-';
        i++;
    }
    if (i == field.length) return 0;
    long long v = 0;
    for (; i < field.length; i++) {
        char c = field.begin[i];
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        // One past INT_MAX is let through until the sign is applied, so -2147483648 is accepted
        // and 2147483648 refused; testing at every digit keeps v from overflowing.
        if (v > (long long)INT_MAX + 1) return 0;
    }
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return 0;
    *value = int(v);
    return 1;
}

int parseRealField(TextField field, double* value) {
    field = trimmed(field);
    size_t i = 0;
    auto digits = [&]() {
        size_t from = i;
        while (i < field.length && field.begin[i] >= '0' && field.begin[i] <= '9') i++;
        return i - from;
    };
    if (i < field.length && (field.begin[i] == '-' || field.begin[i] == '+')) i++;
    size_t whole = digits();
    size_t fraction = 0;
    if (i < field.length && field.begin[i] == '.') {
        i++;
        fraction = digits();
    }
    // ".5" and "5." pass, "." does not.
    if (whole + fraction == 0) return 0;
    if (i < field.length && (field.begin[i] == 'e' || field.begin[i] == 'E')) {
        i++;
        if (i < field.length && (field.begin[i] == '-' || field.begin[i] == '+')) i++;
        if (digits() == 0) return 0;
    }
    // strtod also reads forms such as "inf" and hex and needs a closing zero, hence the check by
    // hand and the copy; 63 bytes leave room for the zero.
    if (i != field.length || field.length > 63) return 0;
    char buffer[64];
    memcpy(buffer, field.begin, field.length);
    buffer[field.length] = 0;
    errno = 0;
    double v = strtod(buffer, nullptr);
    if (errno == ERANGE && (v > 1.0 || v < -1.0)) return 0; // overflow to infinity
    *value = v;
    return 1;
}

int fieldIsBlank(TextField field) {
    return trimmed(field).length == 0;
}

void fieldText(TextField field, char* out, size_t size) {
    // size must be at least 1, or size - 1 wraps around.
    size_t n = field.length < size - 1 ? field.length : size - 1;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(field.begin[i]);
        out[i] = c < 32 || c == 127 ? '?' : char(c);
    }
    out[n] = 0;
}
