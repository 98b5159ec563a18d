// talm: what was taught, taking a sample back, reading handwriting from an
// image, how well the taught entries read one another, and teaching from
// images and other data files, through the boards' own recognition engine.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "talm/talm.h"

namespace {

// Printed on standard output for a plain --help, with status 0, and on standard error after the
// reason when BadUse refuses a command line. The longer help of a single command is in its row of
// COMMANDS.
const char USAGE[] =
    "usage: talm list [--data FILE]\n"
    "       talm remove [--data FILE] N...\n"
    "       talm read [--data FILE] [--candidates K] IMAGE.png\n"
    "       talm check [--data FILE] [--json]\n"
    "       talm teach [--data FILE] CHAR IMAGE.png...\n"
    "       talm add [--data FILE] FILE...\n"
    "       talm --help | talm COMMAND --help\n";

// One command as main finds it and Run checks it. Run compares the words with the limits before
// calling run, so a command may index the words its minimum promises: Read takes words[0]
// unchecked, and Teach, with a minimum of 2, has a character and at least one image.
struct Command {
    const char* name;
    int (*run)(const talm::Args&);
    const char* help;
    // Words left once the options and their values are taken out; the command's own name is not
    // counted.
    int min_words, max_words;  // max -1: any number
    bool candidates;           // takes --candidates
    bool json = false;         // takes --json
};

// main takes the first row whose name matches, so names must differ. A row that leaves out the
// last field gets json = false, and --json is then an unknown option for it.
const Command COMMANDS[] = {
    {"list", talm::List,
     "usage: talm list [--data FILE]\n"
     "Lists every entry of the data file (default: chrdata.tal in the current folder, or\n"
     "for an installed talm the boards' file in ~/.local/share/talm/): its\n"
     "number, a TAB, the character, a TAB and its 26 values; then, after the line\n"
     "\"Entries of each character:\", each character that has entries, a TAB and how\n"
     "many. Lines the engine reads differently from how it writes them are marked as\n"
     "damaged.\n",
     0, 0, false},
    {"remove", talm::Remove,
     "usage: talm remove [--data FILE] N...\n"
     "Takes the entries numbered N (as talm list numbers them) out of the data file. The\n"
     "file is rewritten whole or not at all; every other line stays byte for byte. A\n"
     "number out of range changes nothing.\n",
     1, -1, false},
    {"read", talm::Read,
     "usage: talm read [--data FILE] [--candidates K] IMAGE.png\n"
     "Reads the handwriting in the image as the wide board reads its drawing area: the\n"
     "pixels darker than the image's own threshold are ink (dark writing on any lighter\n"
     "paper), and the image is scaled to the area's height of 101 rows. Prints the text.\n"
     "With --candidates K, each character read follows on a line of its own with its K\n"
     "nearest entries, their distances, and the gap to the nearest entry of another\n"
     "character. An image without ink, without contrast or nearly all ink, and a data\n"
     "file of no entry, are refused.\n",
     1, 1, true},
    {"check", talm::Check,
     "usage: talm check [--data FILE] [--json]\n"
     "Reads every entry against all the others, as the boards' \"Match\" would read it had\n"
     "it never been taught, and prints: the estimate (of the entries whose character has\n"
     "another entry, how many read as their own), each character's entries and how many\n"
     "read right, the pairs confused most, the suspects (entries read as another\n"
     "character whose own nearest lies at least twice as far; and, last, entries alone\n"
     "under their character that lie as near another character's entry as its own do),\n"
     "entries with the same vector, and advice. --json prints the same as one JSON object.\n",
     0, 0, false, true},
    {"teach", talm::Teach,
     "usage: talm teach [--data FILE] CHAR IMAGE.png...\n"
     "Teaches CHAR (one of the 94 characters of the registration grid) from each image as\n"
     "drawing it on \"TAL1\", \"Regist\" and \"Ok\" would: ink is found as talm read finds\n"
     "it, the image is scaled into the drawing area keeping its shape (its longer side to\n"
     "the area's 101 pixels, at the area's top left), and the entries are saved as the\n"
     "boards save them. Prints each new entry as talm list does, and says on standard\n"
     "error when an entry of another character with the same features is read in its\n"
     "place. An image talm read refuses teaches nothing. A missing data file is made.\n",
     2, -1, false},
    {"add", talm::Add,
     "usage: talm add [--data FILE] FILE...\n"
     "Adds the entries of other data files after the data file's own, skipping copies of\n"
     "an entry already there under the same character, up to 1024 entries in all; the\n"
     "data file is written whole or not at all. A missing data file is made.\n",
     1, -1, false},
};

// Returns the status, so a caller can report and leave in one statement.
int BadUse(const std::string& why) {
    std::fprintf(stderr, "talm: %s\n%s", why.c_str(), USAGE);
    return talm::BAD_USE;
}

// Accepts a number only if strtol used up the whole string: "12x" stops at the x and is refused.
// The upper bound keeps the cast to int in range, and *k is left alone on failure.
bool Count(const char* s, int* k) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (!*s || *end || errno || v < 1 || v > 1000000) return false;
    *k = int(v);
    return true;
}

// Sorts the arguments after the command name into options and words, which may be mixed: "remove 3
// --data f 5" gives the words 3 and 5. An option given twice keeps its last value.
int Run(const Command& c, int argc, char** argv) {
    talm::Args a;
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        const std::string w = argv[i];
        // Only two dashes make an option, so "-5" is a word, which Remove then refuses as an entry
        // number. After a bare "--" everything is a word, even a file name that starts with
        // dashes.
        if (!options || w.size() < 2 || w.compare(0, 2, "--") != 0) {
            a.words.push_back(w);
            continue;
        }
        std::string name = w, value;
        const bool inline_value = w.find('=') != std::string::npos;
        if (inline_value) {
            // Split at the first '=', so "--data=a=b" names the file "a=b".
            name = w.substr(0, w.find('='));
            value = w.substr(w.find('=') + 1);
        }
        // These three compare the whole word, not the name, so "--json=1" falls through to the
        // unknown option.
        if (w == "--") {
            options = false;
        } else if (w == "--help") {
            // Returns before the word count is checked, so "talm read --help" needs no image.
            std::fputs(c.help, stdout);
            return 0;
        } else if (w == "--json" && c.json) {
            a.json = true;
        } else if (name == "--data" || (name == "--candidates" && c.candidates)) {
            if (!inline_value) {
                if (i + 1 == argc) return BadUse(name + " needs a value");
                // Takes the next argument whatever it looks like and steps past it: "--data
                // --json" names a file "--json".
                value = argv[++i];
            }
            if (name == "--data") {
                // An empty a.data means below that no file was given, so an empty value cannot be
                // let through.
                if (value.empty()) return BadUse("--data needs a file");
                a.data = value;
            } else if (!Count(value.c_str(), &a.candidates)) {
                // Zero is refused because Args uses 0 for candidates not asked for.
                return BadUse("--candidates takes a whole number from 1 up, not '" + value + "'");
            }
        } else {
            return BadUse(std::string("unknown option '") + w + "' for " + c.name);
        }
    }
    const int n = int(a.words.size());
    if (n < c.min_words) return BadUse(std::string(c.name) + ": missing argument");
    // Names the first word too many: with a maximum of 1, "read a.png b.png" reports words[1],
    // b.png.
    if (c.max_words >= 0 && n > c.max_words) return BadUse(std::string(c.name) + ": unexpected argument '" + a.words[std::size_t(c.max_words)] + "'");
    // Looked up only once the command line has passed every check, since DefaultData may create a
    // folder.
    if (std::string error; a.data.empty() && !talm::DefaultData(&a.data, &error)) {
        talm::Complain(error);
        return talm::BAD_INPUT;
    }
    return c.run(a);
}

}  // namespace

int main(int argc, char** argv) {
    // A write past the file size limit is a failed write, reported as any
    // other, not the end of the command with its new file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) return BadUse("no command");
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
        std::fputs(USAGE, stdout);
        return 0;
    }
    for (const Command& c : COMMANDS) {
        if (first != c.name) continue;
        const int status = Run(c, argc, argv);
        // Output that never arrived (a full disk, a closed pipe) is no success.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "talm: cannot write the output (%s)\n", std::strerror(errno));
            return talm::BAD_INPUT;
        }
        return status;
    }
    // Options belong after the command, so "talm --data f list" ends here.
    if (first.compare(0, 1, "-") == 0) return BadUse("unknown option '" + first + "'");
    return BadUse("unknown command '" + first + "'");
}
