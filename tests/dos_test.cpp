// DOS as the program sees it: interrupts, far pointers, console, break,
// time, text files and the far heap.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/dos/dos.h"

namespace {

// A scripted keyboard. Each queued word is one key, with the character in the low byte and the
// scan code in the high byte, so 0x1E61 is read as 'a' (0x61).
struct FakeKeys : dos::ConsoleInput {
    std::deque<uint16_t> words;
    bool ready() override { return !words.empty(); }
    uint16_t read() override {
        // front() on an empty deque is undefined, so read() may be called only while ready() is
        // true. A test must queue the key before it calls getch().
        uint16_t w = words.front();
        words.pop_front();
        return w;
    }
};

// The console state outlives a single test while keys lives only as long as the fixture, so
// TearDown must detach it or a later keyboard check would follow a dangling pointer.
struct Console : testing::Test {
    FakeKeys keys;
    void SetUp() override {
        dos::set_host(nullptr);
        dos::set_console_input(&keys);
        while (dos::ungetch(0) == EOF) dos::getch();  // empty the push-back
        // The loop ends when ungetch(0) is accepted, which means the slot was free but now holds
        // that 0. This last read takes it out again.
        dos::getch();
    }
    void TearDown() override { dos::set_console_input(nullptr); }
};

// Binary mode keeps every CR as it is on disk, so the tests compare real bytes. A file that can't
// be opened reads as an empty string.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the caller opens it again.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string temp_path(const char* name) { return testing::TempDir() + name; }

}  // namespace

TEST(Interrupts, EmptyVectorAnswersNothingAndHookedOneAnswers) {
    dos::REGS in, out;
    in.ax = 0x1234;
    in.bx = 7;
    dos::setvect(0x60, nullptr);
    // With no handler the registers pass through: out becomes a copy of in, and the return value
    // is the ax it holds.
    EXPECT_EQ(dos::int86x(0x60, &in, &out, nullptr), 0x1234);
    EXPECT_EQ(out.bx, 7);

    dos::setvect(0x60, [](dos::REGS& r, dos::SREGS& s) {
        r.ax = 0xFFFF;
        r.cx = s.es;
    });
    dos::SREGS s;
    s.es = 42;
    EXPECT_EQ(dos::int86x(0x60, &in, &out, &s), 0xFFFF);
    EXPECT_EQ(out.cx, 42);
    EXPECT_EQ(in.ax, 0x1234);  // the input block is left as it was
    dos::setvect(0x60, nullptr);
}

TEST(Interrupts, OneBlockForQuestionAndAnswerHoldsTheAnswer) {
    dos::setvect(0x60, [](dos::REGS& r, dos::SREGS& s) {
        r.ax = uint16_t(r.bx + 1);
        r.cx = s.es;
        r.flags = 0x40;
    });
    dos::REGS r;
    r.bx = 41;
    r.dx = 9;
    dos::SREGS s;
    s.es = 5;
    // Input and output are the same block here, so the input must not be cleared before the
    // handler reads it: bx 41 gives ax 42, and dx, which the handler leaves alone, is still 9.
    EXPECT_EQ(dos::int86x(0x60, &r, &r, &s), 42);
    EXPECT_EQ(r.ax, 42);
    EXPECT_EQ(r.bx, 41);
    EXPECT_EQ(r.cx, 5);
    EXPECT_EQ(r.dx, 9);
    EXPECT_EQ(r.flags, 0x40);
    dos::setvect(0x60, nullptr);
    r.ax = 7;
    EXPECT_EQ(dos::int86x(0x60, &r, &r, nullptr), 7);
    EXPECT_EQ(r.bx, 41);
}

TEST(Interrupts, FarPointersNameHostAddresses) {
    static char a[8], b[8];
    // A segment number is handed out per address and stays the same when asked for again. Offsets
    // count bytes from that address, and segment 0 with offset 0 stands for null.
    uint16_t sa = dos::far_segment(a), sb = dos::far_segment(b);
    EXPECT_NE(sa, 0);
    EXPECT_NE(sa, sb);
    EXPECT_EQ(dos::far_segment(a), sa);
    EXPECT_EQ(dos::far_pointer(sa, 3), a + 3);
    EXPECT_EQ(dos::far_pointer(0, 0), nullptr);
    EXPECT_EQ(dos::far_segment(nullptr), 0);

    dos::Vector fn = [](dos::REGS& r, dos::SREGS&) { r.ax = 5; };
    uint16_t code = dos::far_code_segment(fn);
    EXPECT_EQ(dos::far_code(code, 0), fn);
    EXPECT_EQ(dos::far_code(sa, 0), nullptr);  // data is not code
}

TEST(ConsoleOutput, FormatsAnyLengthAndBypassesInt29WhenRedirected) {
    // Static, because a lambda without captures can still reach it.
    static int fast_bytes = 0;
    dos::setvect(0x29, [](dos::REGS&, dos::SREGS&) { ++fast_bytes; });
    std::string long_text(10000, 'x');
    testing::internal::CaptureStdout();
    int n = dos::printf("%s|%d\n", long_text.c_str(), -5);
    std::string out = testing::internal::GetCapturedStdout();
    dos::setvect(0x29, nullptr);
    // 10000 for the text, 1 for the bar, 2 for "-5" and 1 for the newline.
    EXPECT_EQ(n, 10004);
    EXPECT_EQ(out, long_text + "|-5\n");
    EXPECT_EQ(fast_bytes, 0);  // standard output is a file here, not the console

    testing::internal::CaptureStderr();
    dos::eprintf("\033[%dm", 36);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\033[36m");
}

TEST_F(Console, TwoByteKeyGivesZeroThenScanCodeWithKbhitBetween) {
    EXPECT_EQ(dos::kbhit(), 0);
    // The low byte is 0, so the first getch() returns 0 and holds back 0x3F. kbhit() has to count
    // that held byte even though the queue is already empty.
    keys.words = {0x3F00};  // F5
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_EQ(dos::getch(), 0);
    EXPECT_TRUE(keys.words.empty());  // only the second byte remains to be read
    EXPECT_NE(dos::kbhit(), 0);
    EXPECT_EQ(dos::getch(), 0x3F);
    EXPECT_EQ(dos::kbhit(), 0);
}

TEST_F(Console, UngetchHoldsOneByteAndComesFirst) {
    keys.words = {0x1E61};
    EXPECT_EQ(dos::ungetch('J'), 'J');
    // The refused byte is dropped and 'J' stays in the slot.
    EXPECT_EQ(dos::ungetch('K'), EOF);
    EXPECT_EQ(dos::getch(), 'J');
    EXPECT_EQ(dos::getch(), 'a');
    keys.words = {};
    // The low byte of 0x1E61 was not zero, so its scan code 0x1E was not kept as a second byte.
    EXPECT_EQ(dos::kbhit(), 0);
}

namespace {
int handler_calls = 0;
// True only around the kbhit() call, so a handler run directly from the signal would fail the
// check in count_break.
bool inside_kbhit = false;
void count_break(int sig) {
    EXPECT_EQ(sig, dos::SIGINT_);
    EXPECT_TRUE(inside_kbhit);
    ++handler_calls;
}
}  // namespace

TEST_F(Console, RealSigintIsTakenAtTheNextKeyboardCheck) {
    handler_calls = 0;
    dos::signal(dos::SIGINT_, count_break);
    // raise() returns only after the signal handler has run, so the pending flag can be checked on
    // the next line.
    std::raise(SIGINT);
    EXPECT_TRUE(dos::break_pending());
    EXPECT_EQ(handler_calls, 0);  // not inside the signal
    inside_kbhit = true;
    dos::kbhit();
    inside_kbhit = false;
    EXPECT_EQ(handler_calls, 1);
    EXPECT_FALSE(dos::break_pending());
    dos::kbhit();
    EXPECT_EQ(handler_calls, 1);
    dos::signal(dos::SIGINT_, nullptr);
}

TEST_F(Console, BreakWithoutHandlerEndsWithStatusOne) {
    dos::signal(dos::SIGINT_, nullptr);
    // The block runs in a child process, so the exit does not end the test program. If kbhit()
    // returned, _Exit(0) would give status 0 and the test would fail.
    EXPECT_EXIT(
        {
            dos::raise_break();
            dos::kbhit();
            std::_Exit(0);
        },
        testing::ExitedWithCode(1), "");
}

TEST(Time, WithoutHostDelayAdvancesThePlainClock) {
    dos::set_host(nullptr);
    uint32_t t = dos::clock_ms();
    dos::delay(1400);
    // Unsigned subtraction gives 1400 even if the counter wraps between the two readings.
    EXPECT_EQ(dos::clock_ms() - t, 1400u);
}

TEST(Files, TextModeWritesCrLf) {
    std::string path = temp_path("text_write.txt");
    FILE* f = dos::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("A 1 2\nB\n", f);
    std::fclose(f);
    EXPECT_EQ(read_all(path), "A 1 2\r\nB\r\n");

    // Appending translates only the new text; the CR LF pairs already on disk must not gain a
    // second CR.
    f = dos::fopen(path.c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("C\n", f);
    std::fclose(f);
    EXPECT_EQ(read_all(path), "A 1 2\r\nB\r\nC\r\n");
}

TEST(Files, TextModeReadsCrLfAndLfAndKeepsLoneCr) {
    std::string path = temp_path("text_read.txt");
    // Covers a CR LF pair, a bare LF, a CR before another character, and a CR as the very last
    // byte, where the reader finds nothing after it and must still deliver it.
    write_all(path, "a\r\nb\nc\rd\r\n\r");
    FILE* f = dos::fopen(path.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    std::string got;
    for (int c; (c = std::fgetc(f)) != EOF;) got += char(c);
    std::fclose(f);
    EXPECT_EQ(got, "a\nb\nc\rd\n\r");
}

TEST(Files, TextModeReadsCrLfAcrossBufferBoundaries) {
    std::string path = temp_path("text_long.txt");
    std::string disk, expect;
    // Makes 28890 bytes on disk and 23890 once read. The growing number width shifts the line
    // ends, so pairs don't keep one fixed alignment to a block.
    for (int i = 0; i < 5000; ++i) {
        disk += std::to_string(i) + "\r\n";
        expect += std::to_string(i) + "\n";
    }
    write_all(path, disk);
    FILE* f = dos::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    std::string got;
    // fgets stores up to six characters plus the terminator; the longest line, "4999\n", needs
    // five.
    char buf[7];
    while (std::fgets(buf, sizeof buf, f)) got += buf;
    std::fclose(f);
    EXPECT_EQ(got, expect);
}

TEST(Files, BinaryModeAndFailedOpen) {
    std::string path = temp_path("binary.bin");
    FILE* f = dos::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x\ny\r\n", f);
    std::fclose(f);
    EXPECT_EQ(read_all(path), "x\ny\r\n");
    EXPECT_EQ(dos::fopen((testing::TempDir() + "no/such/dir/f").c_str(), "r"), nullptr);
    EXPECT_EQ(dos::fopen((testing::TempDir() + "no/such/dir/f").c_str(), "w"), nullptr);
}

TEST(FarHeap, FailsAfterTheGivenNumberOfAllocations) {
    // The limit counts calls, not bytes: the large block and the one-byte block both succeed and
    // the third call returns null.
    dos::farheap_fail_after(2);
    void* a = dos::farmalloc(100000);
    void* b = dos::farmalloc(1);
    void* c = dos::farmalloc(1);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(c, nullptr);
    // A negative count lifts the limit, which would otherwise stay in force for later allocations.
    // Even a request for zero bytes then gives a pointer that has to be freed.
    dos::farheap_fail_after(-1);
    void* d = dos::farmalloc(0);
    EXPECT_NE(d, nullptr);
    dos::farfree(a);
    dos::farfree(b);
    dos::farfree(d);
}

TEST(Host, CloseRequestIsTakenOnce) {
    EXPECT_FALSE(dos::take_close_request());
    dos::request_close();
    EXPECT_TRUE(dos::take_close_request());
    EXPECT_FALSE(dos::take_close_request());
}

TEST(Files, TextModeReadingEndsAtCtrlZAndBinaryReadsOn) {
    std::string path = temp_path("ctrlz.txt");
    // The literal is split because a hex escape takes in every hex digit that follows, and 'c' is
    // one.
    write_all(path, "a\r\nb\x1A" "c\r\n");
    for (const char* mode : {"r", "rb"}) {
        FILE* f = dos::fopen(path.c_str(), mode);
        ASSERT_NE(f, nullptr);
        std::string got;
        for (int c; (c = std::fgetc(f)) != EOF;) got += char(c);
        std::fclose(f);
        // mode[1] is the terminator for "r" and 'b' for "rb", so it selects the expected text.
        EXPECT_EQ(got, mode[1] ? std::string("a\r\nb\x1A" "c\r\n") : std::string("a\nb")) << mode;
    }
}

TEST(Files, OnlyARegularFileOpens) {
    std::string fifo = temp_path("a.fifo"), folder = temp_path("a.folder");
    // Leftovers of an interrupted run would make mkfifo and mkdir fail. The results are ignored
    // because normally nothing is there.
    unlink(fifo.c_str());
    rmdir(folder.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // A plain blocking open of a FIFO waits for the other end, so the refusal must come without
    // such a wait or the test would hang.
    for (const std::string& p : {fifo, folder, std::string("/dev/zero"), std::string("/dev/null")})
        for (const char* mode : {"r", "rb", "w", "a"}) EXPECT_EQ(dos::fopen(p.c_str(), mode), nullptr) << p << " " << mode;
    unlink(fifo.c_str());
    rmdir(folder.c_str());
}

TEST(Files, SetmodeSwitchesATextStreamToBinaryAndBack) {
    std::string path = temp_path("setmode.txt");
    FILE* f = dos::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("a\n", f);
    // "a\n" may still sit in the stream's buffer here. It has to go out under the old mode before
    // the switch, or it would lose its CR.
    EXPECT_EQ(dos::setmode(f, true), 0);
    std::fputs("b\n", f);
    EXPECT_EQ(dos::setmode(f, false), 0);
    std::fputs("c\n", f);
    std::fclose(f);
    EXPECT_EQ(read_all(path), "a\r\nb\nc\r\n");
    FILE* b = dos::fopen(path.c_str(), "rb");
    EXPECT_EQ(dos::setmode(b, false), -1);  // a binary stream has no translation to switch
    std::fclose(b);
}

TEST(Files, ReplaceWritesBesideAndRenamesOnlyWhenWhole) {
    std::string path = temp_path("replace.txt");
    write_all(path, "old\r\n");
    // The stream writes to another file until freplace_close() puts it in place of the target;
    // freplace_abort() ends the stream and leaves the target alone.
    FILE* f = dos::freplace_open(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    EXPECT_EQ(read_all(path), "old\r\n");  // untouched until the close
    dos::freplace_abort(f);
    EXPECT_EQ(read_all(path), "old\r\n");
    f = dos::freplace_open(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("new\n", f);
    EXPECT_EQ(dos::freplace_close(f), 0);
    EXPECT_EQ(read_all(path), "new\r\n");
    chmod(path.c_str(), 0444);  // read-only, for every user
    // Renaming over a file needs write permission on the folder, not on the file, so the open
    // itself has to refuse a read-only target.
    EXPECT_EQ(dos::freplace_open(path.c_str(), "w"), nullptr);
    chmod(path.c_str(), 0644);
    // The file is writable again, so it is the mode "r" that is refused.
    EXPECT_EQ(dos::freplace_open(path.c_str(), "r"), nullptr);
}

TEST(Files, ExistsAndTruename) {
    EXPECT_TRUE(dos::file_exists("/"));
    EXPECT_FALSE(dos::file_exists("/no/such/file"));
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The file need not exist: a relative name gets the current folder in front, and ".." steps
    // are resolved.
    EXPECT_EQ(dos::truename("x.tal"), std::string(cwd) + "/x.tal");
    EXPECT_EQ(dos::truename("/tmp/../tmp/x.tal"), "/tmp/x.tal");
    EXPECT_EQ(dos::truename("/no/such/dir/x.tal"), "/no/such/dir/x.tal");
}

TEST(Files, FolderOfAPathAndANameBesideIt) {
    struct Case {
        const char *path, *folder, *beside;
    } cases[] = {
        {"chrdata.tal", ".", "x.png"},
        {"/chrdata.tal", "/", "/x.png"},
        {"a/b/chrdata.tal", "a/b", "a/b/x.png"},
        {"/a/chrdata.tal", "/a", "/a/x.png"},
        {"a/", "a", "a/x.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dos::folder_of(c.path), c.folder) << c.path;
        EXPECT_EQ(dos::beside(c.path, "x.png"), c.beside) << c.path;
    }
}

TEST(Signals, TermAndHangUpBecomeACloseRequestAtTheNextCheck) {
    dos::signal(dos::SIGINT_, nullptr);  // the machine's handlers in place
    for (int sig : {SIGTERM, SIGHUP}) {
        // Drains requests left by earlier tests, so the one taken below can come only from this
        // signal.
        while (dos::take_close_request()) {
        }
        ASSERT_EQ(raise(sig), 0);  // the process lives on: only a flag is set
        EXPECT_TRUE(dos::take_close_request()) << sig;
        EXPECT_FALSE(dos::take_close_request());
    }
}
