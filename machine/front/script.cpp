// Input scripts: read and checked whole before the program starts, so that a
// typing error never shows up halfway through a replay. Each line is read
// once, into the steps the replay then takes.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "machine/front/front.h"

namespace front {

namespace {

struct Line {
    const std::string& file;
    int number;
    std::vector<std::string> words;
    std::string rest;  // what follows the command word and its blanks
};

struct Bad {
    std::string message;
};

std::vector<std::string> split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

void arity(const Line& l, std::size_t n, const char* usage) {
    if (l.words.size() < n + 1) throw Bad{"missing argument (" + std::string(usage) + ")"};
    if (l.words.size() > n + 1) throw Bad{"extra argument '" + l.words[n + 1] + "' (" + usage + ")"};
}

int number(const std::string& w, bool allow_negative = true) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(w.c_str(), &end, 10);
    if (w.empty() || *end || errno == ERANGE || v > 1000000 || v < -1000000)
        throw Bad{"'" + w + "' is not a number"};
    if (!allow_negative && v < 0) throw Bad{"'" + w + "' is negative"};
    return int(v);
}

int button(const std::string& w) {
    if (w == "left") return 0;
    if (w == "right") return 1;
    throw Bad{"button '" + w + "' is neither left nor right"};
}

Step& add(Script* s, const Line& l, Op op, int a = 0, int b = 0) {
    if (s->steps.size() >= MAX_STEPS)
        throw Bad{"the script is longer than " + std::to_string(MAX_STEPS) + " steps"};
    s->steps.push_back(Step{op, Key{}, a, b, l.number});
    return s->steps.back();
}

// A point the pointer can be at: on the screen, or on its right or bottom
// edge, where a driver's range may end (the PC-9801's runs to 1024).
// Anything further is a typing error, and far drags would make steps without
// end. A machine that gives no screen size bounds points by the 16-bit range
// of screen coordinates, where a drag's arithmetic cannot overflow either.
void on_screen(const Machine& m, int x, int y) {
    const int lo = m.width > 0 ? 0 : INT16_MIN;
    const int right = m.width > 0 ? m.width : INT16_MAX, bottom = m.height > 0 ? m.height : INT16_MAX;
    const auto range = [lo](int hi) { return " is off the screen (" + std::to_string(lo) + ".." + std::to_string(hi) + ")"; };
    if (x < lo || x > right) throw Bad{"x " + std::to_string(x) + range(right)};
    if (y < lo || y > bottom) throw Bad{"y " + std::to_string(y) + range(bottom)};
}

// Host motion: a mouse reports at most a 16-bit count of mickeys.
int mickeys(const std::string& w) {
    const int v = number(w);
    if (v < -32768 || v > 32767) throw Bad{"'" + w + "' is more mickeys than a mouse reports (-32768..32767)"};
    return v;
}

// A control byte (other than a TAB between words) has no place in a line,
// and a NUL would cut a key name short.
void plain_text(const std::string& raw) {
    for (char c : raw) {
        const unsigned char u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F) throw Bad{"control byte " + std::to_string(u) + " in the line"};
    }
}

void drag(Script* s, const Line& l, int x1, int y1, int x2, int y2) {
    add(s, l, Op::move, x1, y1);
    add(s, l, Op::down, 0);
    int dx = x2 - x1, dy = y2 - y1;
    int span = std::max(std::abs(dx), std::abs(dy));
    int n = (span + 3) / 4;  // moves of at most 4 pixels
    for (int i = 1; i <= n; ++i) add(s, l, Op::move, x1 + dx * i / n, y1 + dy * i / n);
    add(s, l, Op::up, 0);
}

void command(Script* s, const Line& l, const Machine& m) {
    const std::string& c = l.words[0];
    const std::vector<std::string>& w = l.words;
    if (c == "rel") {
        arity(l, 2, "rel DX DY");
        add(s, l, Op::rel, mickeys(w[1]), mickeys(w[2]));
    } else if (c == "move" || c == "click") {
        arity(l, 2, (c + " X Y").c_str());
        int x = number(w[1]), y = number(w[2]);
        on_screen(m, x, y);
        add(s, l, Op::move, x, y);
        if (c == "click") {
            add(s, l, Op::down, 0);
            add(s, l, Op::up, 0);
        }
    } else if (c == "down" || c == "up") {
        arity(l, 1, (c + " left|right").c_str());
        add(s, l, c == "down" ? Op::down : Op::up, button(w[1]));
    } else if (c == "drag") {
        arity(l, 4, "drag X1 Y1 X2 Y2");
        int x1 = number(w[1]), y1 = number(w[2]), x2 = number(w[3]), y2 = number(w[4]);
        on_screen(m, x1, y1);
        on_screen(m, x2, y2);
        drag(s, l, x1, y1, x2, y2);
    } else if (c == "key") {
        arity(l, 1, "key NAME");
        const Key k = key_from_name(w[1]);
        if (!m.key_known(k)) throw Bad{"unknown key '" + w[1] + "'"};
        add(s, l, Op::key).key = k;
    } else if (c == "type") {
        if (l.rest.empty()) throw Bad{"missing argument (type TEXT)"};
        for (char ch : l.rest) {
            std::string k(1, ch);
            const Key key = key_from_name(k);
            if (!m.key_known(key)) throw Bad{"cannot type the character " + std::to_string(int(uint8_t(ch)))};
            add(s, l, Op::key).key = key;
        }
    } else if (c == "wait") {
        arity(l, 1, "wait MS");
        add(s, l, Op::wait, number(w[1], false));
    } else if (c == "snap") {
        arity(l, 1, "snap FILE");
        std::string path = w[1][0] == '/' ? w[1] : dos::beside(l.file, w[1]);
        add(s, l, Op::snap, int(s->files.size()));
        s->files.push_back(std::move(path));
    } else if (c == "close") {
        arity(l, 0, "close");
        add(s, l, Op::close);
    } else {
        throw Bad{"unknown command '" + c + "'"};
    }
}

// One line, `number`, into its steps (its newline already cut off; a CR
// before it is cut here). False with the error.
bool read_line(Script* s, const Machine& m, std::string& raw, int number, std::string* error) {
    try {
        if (raw.size() > MAX_LINE) throw Bad{"the line is longer than " + std::to_string(MAX_LINE) + " bytes"};
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        plain_text(raw);
        Line l{s->file, number, split(raw), {}};
        if (l.words.empty() || l.words[0][0] == '#') return true;
        std::size_t start = raw.find(l.words[0]) + l.words[0].size();
        std::size_t text_at = raw.find_first_not_of(" \t", start);
        if (text_at != std::string::npos) l.rest = raw.substr(text_at);
        command(s, l, m);
    } catch (const Bad& b) {
        *error = s->file + ":" + std::to_string(number) + ": " + b.message;
        return false;
    }
    return true;
}

// A UTF-8 byte-order mark (an editor's) at the start is passed over, as the
// data file's reader passes over it.
std::size_t byte_order_mark(const std::string& text) { return text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0; }

}  // namespace

bool parse_script(const std::string& text, const std::string& file, const Machine& m, Script* out,
                  std::string* error) {
    Script s;
    s.file = file;
    int number = 0;
    for (std::size_t at = byte_order_mark(text); at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string raw = text.substr(at, std::min(end - at, MAX_LINE + 1));
        if (!read_line(&s, m, raw, ++number, error)) return false;
        at = end + 1;
    }
    *out = std::move(s);
    return true;
}

bool load_script(const std::string& file, const Machine& m, Script* out, std::string* error) {
    // Only a regular file: a folder would read as an empty script, and a fifo
    // or a device could hold the start up for good.
    struct stat st = {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = file + ": cannot read the script: not a regular file";
        return false;
    }
    if (st.st_size > MAX_SCRIPT_BYTES) {
        *error = file + ": the script is larger than " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MiB";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = file + ": cannot read the script";
        return false;
    }
    // A line at a time, so that the script's text is never held whole: a
    // replay holds its steps.
    Script s;
    s.file = file;
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        if (number == 0) raw.erase(0, byte_order_mark(raw));
        if (!read_line(&s, m, raw, ++number, error)) return false;
    }
    if (in.bad()) {
        *error = file + ": cannot read the script";
        return false;
    }
    s.steps.shrink_to_fit();
    *out = std::move(s);
    return true;
}

}  // namespace front
