// manpage — writes the manual page lanternward.6 from the same option table that --help prints,
// so the two always list the same options.
//
//   manpage --version 1.10a --date 2026-12-15 --out lanternward.6
#include "shell/command_line.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Text for roff: a backslash doubled, every hyphen a minus sign (options are typed with minus
// signs), and no line starting with a control character.
std::string roff(const std::string& text) {
    // Works one character at a time, so the backslashes it adds are never escaped again. A
    // backslash becomes \e, which prints as one backslash, and "--data" becomes "\-\-data".
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // Added after the loop, or its own backslash would be escaped too. \& prints nothing but keeps
    // a leading dot or quote from being read as a request. Only the very first character is
    // checked, so callers pass text without line breaks.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// "--stage S --mode M": the option words bold, their values italic.
std::string usageLine(const char* usage) {
    // For "--stage S --mode M" the result is \fB\-\-stage\fR \fIS\fR \fB\-\-mode\fR \fIM\fR.
    std::string out, word;
    std::string text = usage;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(' ', at);
        // The last word has no space after it, so it ends at the text's end; at then becomes size
        // + 1, which stops the loop.
        if (end == std::string::npos) end = text.size();
        word = text.substr(at, end - at);
        if (!out.empty()) out += " ";
        // The dashes are looked for in the raw word, since roff() would already have turned them
        // into "\-\-". The font codes stay outside roff() so that their backslashes survive.
        out += (word.rfind("--", 0) == 0 ? "\\fB" : "\\fI") + roff(word) + "\\fR";
        at = end + 1;
    }
    return out;
}

// The help text's continuation lines joined into one paragraph.
std::string paragraph(const char* text) {
    std::string joined;
    for (const char* c = text; *c; ++c) {
        // A line break and the indent after it shrink to one space: "one\n    two" gives "one
        // two". Looking at c[1] stays in bounds, as at worst it is the closing zero.
        if (*c == '\n') {
            while (c[1] == ' ') ++c;
            joined += ' ';
        } else {
            joined += *c;
        }
    }
    // Escaped only after joining, because roff() guards just the start of its text.
    return roff(joined);
}

// Already roff source and never passed through roff(), so its hyphens are escaped by hand. It must
// end with a line break, since the first option's .TP has to start a line.
const char* const kHead =
    ".SH NAME\n"
    "lanternward \\- guard the soul lamp with golem towers (a tower\\-defence game)\n"
    ".SH SYNOPSIS\n"
    ".B lanternward\n"
    "[\\fIoptions\\fR]\n"
    ".SH DESCRIPTION\n"
    "Twenty souls float above a soul lamp, waiting for the crossing night.\n"
    "Shades rise out of the dark, walk the map to the lamp and try to carry the souls away.\n"
    "Tovra, the lamp's new warden, raises golem towers on the old tower floors to stop them.\n"
    "Twenty\\-two stages in five areas, each in a normal mode with the story told around the battle\n"
    "and a hard mode.\n"
    ".PP\n"
    "Without options the game first asks how the 800\\(mu600 picture is shown\n"
    "(full screen or a window of three sizes) and remembers the answer.\n"
    ".SH OPTIONS\n"
    "All options are optional.\n";

// Options named here are typed by hand rather than taken from the table, so a renamed option has
// to be changed here as well.
const char* const kTail =
    ".SH CONTROLS\n"
    "The mouse moves the map under the centre marker; a left click on a tower floor opens the tower panel,\n"
    "a right click closes it.\n"
    "Escape opens the pause menu, F held fast\\-forwards, S skips the talk before a stage,\n"
    "Backspace rewinds to the last snapshot, End quits at once.\n"
    ".SH ENVIRONMENT\n"
    ".TP\n"
    ".B LANTERNWARD_DATA\n"
    "The folder holding \\fIdata/\\fR, when \\fB\\-\\-data\\fR is not given.\n"
    ".TP\n"
    ".B LANTERNWARD_HOME\n"
    "The user folder, when \\fB\\-\\-user\\-dir\\fR is not given.\n"
    ".TP\n"
    ".B XDG_DATA_HOME\n"
    "The user folder is \\fI$XDG_DATA_HOME/lanternward\\fR when neither of the above is set.\n"
    ".SH FILES\n"
    ".TP\n"
    ".I ../share/lanternward/data/\n"
    "The game's pictures, sounds, stages and talk, looked for after \\fB\\-\\-data\\fR,\n"
    "\\fBLANTERNWARD_DATA\\fR and the program's own folder,\n"
    "beside the folder of the program's real path (for example \\fI/usr/share/lanternward\\fR).\n"
    "When none holds \\fIdata/\\fR, the game names every place it looked in and ends with status 1.\n"
    ".TP\n"
    ".I ~/.local/share/lanternward/config.ini\n"
    "The chosen display mode (section \\fBWindow\\fR, key \\fBMode\\fR).\n"
    ".TP\n"
    ".I ~/.local/share/lanternward/save/gsd.dat\n"
    "Progress, best results, volumes and the darkness option.\n"
    ".SH EXIT STATUS\n"
    "0 after a normal end (also when the display\\-mode chooser is closed);\n"
    "1 when the game data is missing or a scripted screenshot or dump could not be written;\n"
    "2 for a bad option or a bad script line (the message names the option, or the file and line);\n"
    "3 when progress or settings could not be saved (the game said so on screen; the old save is kept);\n"
    "4 when the display went away under the running window (a recording ends whole at the last frame);\n"
    "255 when the window or the devices cannot be opened.\n";

}  // namespace

int main(int argc, char** argv) {
    std::string version, date, out;
    // Arguments are read as name and value pairs. A last name without a value is not read, so its
    // string stays empty and the usage check below catches it.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--version")) version = argv[i + 1];
        else if (!std::strcmp(argv[i], "--date")) date = argv[i + 1];
        else if (!std::strcmp(argv[i], "--out")) out = argv[i + 1];
    }
    if (version.empty() || date.empty() || out.empty()) {
        std::fprintf(stderr, "usage: manpage --version V --date YYYY-MM-DD --out FILE\n");
        return 2;
    }
    // .TH opens the page, and the quotes keep "Lanternward 1.10a" a single argument.
    std::string page = ".TH LANTERNWARD 6 \"" + date + "\" \"Lanternward " + roff(version) + "\" \"Games\"\n";
    page += kHead;
    // .TP takes the next line as the entry's tag and what follows as its indented text, so each
    // usage must stay on one line.
    for (int i = 0; i < kOptionHelpCount; ++i)
        page += ".TP\n" + usageLine(kOptionHelp[i].usage) + "\n" + paragraph(kOptionHelp[i].text) + "\n";
    page += kTail;

    FILE* f = std::fopen(out.c_str(), "wb");
    bool ok = f && std::fwrite(page.data(), 1, page.size(), f) == page.size();
    // fclose comes first in the condition so that the file is closed even after a short write; its
    // result counts because buffered bytes may fail to reach the disk only then.
    if (f) ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "manpage: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
