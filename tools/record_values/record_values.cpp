// record_values — writes copyValues() for every struct of the game record's header: a copy member
// by member, which never writes the padding between members.
//
//   lw_record_values HEADER INCLUDE OUT
//
// HEADER is read (src/state/game.h), INCLUDE is how OUT includes it ("state/game.h"), OUT is the
// C++ file written. The header's structs are plain records: one or more members per declaration,
// arrays, pointers and comments. Anything else inside a struct stops the build with the header's
// file name and line, so no member is ever left out of the copy unnoticed.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Record {
    std::string name;
    std::vector<std::string> members;
};

bool isIdentifier(const std::string& s) {
    if (s.empty() || !(std::isalpha((unsigned char)s[0]) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum((unsigned char)c) || c == '_')) return false;
    return true;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The member names of one declaration ("int x, z, y", "MapGrid* map", "int img[8][2], other[4]"),
// or an empty list when it is not a plain member declaration.
std::vector<std::string> memberNames(std::string text) {
    std::string flat;
    int depth = 0;
    for (char c : text) { // bounds go: they may hold commas of their own
        if (c == '[') ++depth;
        else if (c == ']') --depth;
        else if (depth == 0) flat += c;
    }
    if (depth != 0 || flat.find_first_of("=(){}<>:") != std::string::npos) return {};
    std::vector<std::string> names;
    std::stringstream pieces(flat);
    std::string piece;
    bool first = true;
    while (std::getline(pieces, piece, ',')) {
        piece = trim(piece);
        if (first) { // the type comes first: the name is the last word
            size_t cut = piece.find_last_of(" \t*&");
            if (cut == std::string::npos) return {};
            piece = piece.substr(cut + 1);
            first = false;
        } else {
            while (!piece.empty() && (piece[0] == '*' || piece[0] == '&' || piece[0] == ' ')) piece.erase(0, 1);
        }
        if (!isIdentifier(piece)) return {};
        names.push_back(piece);
    }
    return names;
}

int fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: lw_record_values HEADER INCLUDE OUT\n";
        return 2;
    }
    const std::string header = argv[1];
    std::ifstream in(header);
    if (!in) return fail(header, "cannot be read");

    std::vector<Record> records;
    Record* open = nullptr;
    std::string pending; // a declaration not yet ended by ';'
    int pendingLine = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string where = header + ":" + std::to_string(number);
        size_t comment = line.find("//");
        if (comment != std::string::npos) line.erase(comment);
        if (line.find("/*") != std::string::npos && open) return fail(where, "block comments are not read in a record");
        std::string text = trim(line);
        if (!open) {
            // "struct Name {" opens a record; everything else outside one (enums, constants,
            // forward declarations, asserts) is not the copy's business.
            if (text.rfind("struct ", 0) == 0 && text.size() > 2 && text.substr(text.size() - 1) == "{") {
                std::string name = trim(text.substr(7, text.size() - 8));
                if (!isIdentifier(name)) return fail(where, "cannot read the record's name '" + name + "'");
                records.push_back({name, {}});
                open = &records.back();
            }
            continue;
        }
        if (text == "};") {
            if (!trim(pending).empty()) return fail(header + ":" + std::to_string(pendingLine), "a declaration without ';'");
            if (open->members.empty()) return fail(where, "the record " + open->name + " has no members");
            open = nullptr;
            continue;
        }
        if (text.empty()) continue;
        if (trim(pending).empty()) pendingLine = number;
        pending += " " + text;
        size_t end;
        while ((end = pending.find(';')) != std::string::npos) {
            std::string declaration = trim(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::vector<std::string> names = memberNames(declaration);
            if (names.empty())
                return fail(header + ":" + std::to_string(pendingLine),
                            "cannot read '" + declaration + "' as member declarations (type name, name[N], ...)");
            for (const std::string& n : names) open->members.push_back(n);
            pendingLine = number;
        }
    }
    if (open) return fail(header, "the record " + open->name + " does not end");
    if (records.empty()) return fail(header, "holds no records");

    std::ostringstream out;
    out << "// Made by the build (tools/record_values) from " << argv[2] << "; edit that header, not this.\n"
        << "#include \"" << argv[2] << "\"\n#include \"state/record_values.h\"\n\n";
    for (const Record& r : records) out << "void copyValues(" << r.name << "& to, const " << r.name << "& from);\n";
    for (const Record& r : records) {
        out << "\nvoid copyValues(" << r.name << "& to, const " << r.name << "& from) {\n";
        for (const std::string& m : r.members) out << "    copyValue(to." << m << ", from." << m << ");\n";
        out << "}\n";
    }
    // Written only when it changed, so an unchanged header rebuilds nothing.
    std::string text = out.str();
    {
        std::ifstream old(argv[3], std::ios::binary);
        std::stringstream was;
        was << old.rdbuf();
        if (old && was.str() == text) return 0;
    }
    std::ofstream file(argv[3], std::ios::binary);
    file << text;
    if (!file.flush()) return fail(argv[3], "cannot be written");
    return 0;
}
