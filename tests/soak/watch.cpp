// The soak's observer, linked into a second build of ocrat (ocrat_watched)
// that is the same program in every other respect. It stands between the
// machine and its front end and looks at the environment whenever the
// program polls a device: the board stack never above 50 boards, no board in
// it twice, never more than one registration board. It writes each character
// as it is taught, and each new depth of the stack, to the file SOAK_RECORD
// names, so the soak can tell what the data file must hold at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "environ/environ.h"
#include "machine/dos/dos.h"
#include "machine/front/front.h"
#include "moji/moji.h"

// The program itself, compiled under this name in the watched build.
int talm_watched_main(int argc, char** argv);

namespace {

constexpr int STACK_LIMIT = 50;

// The title is the board's own; reading it needs no change to BOARD.
struct TitleOf : BOARD {
    static const char* of(const BOARD* b) { return b->*(&TitleOf::Title); }
};

FILE* record = nullptr;
int deepest = 0;
int seen = 0;  // entries of the table already written out

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "soak watch: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void look() {
    if (O_Count < 0 || O_Count > STACK_LIMIT) fail("board stack above 50");
    int registration = 0;
    for (int i = 0; i < O_Count; ++i) {
        for (int j = i + 1; j < O_Count; ++j)
            if (MAIN_OBJ[i] == MAIN_OBJ[j]) fail("a board twice in the stack");
        if (!std::strcmp(TitleOf::of(MAIN_OBJ[i]), "Register Charcter")) ++registration;
    }
    if (registration > 1) fail("more than one registration board");
    if (!record) return;
    if (O_Count > deepest) {
        deepest = O_Count;
        std::fprintf(record, "stack %d\n", deepest);
    }
    // Loading fills the table before the first poll; what comes after is taught.
    if (seen == 0 && LoadCount > 0) seen = LoadCount;
    for (; seen < CharCount; ++seen) {
        std::fprintf(record, "taught %d", CHR[seen]->Char());
        for (int k = 0; k < CHR_FEATURE_SIZE; ++k) std::fprintf(record, " %d", CHR[seen]->features()[k]);
        std::fputc('\n', record);
    }
    std::fflush(record);
}

struct Watch : dos::Host {
    dos::Host* inner;
    explicit Watch(dos::Host* h) : inner(h) {}
    void poll(bool idle) override {
        inner->poll(idle);
        look();
    }
    void mouse_poll() override {
        inner->mouse_poll();
        look();
    }
    void delay(unsigned ms) override { inner->delay(ms); }
    uint32_t now_ms() override { return inner->now_ms(); }
    bool graphics_on() override { return inner->graphics_on(); }
    void graphics_off() override { inner->graphics_off(); }
    void beep(unsigned hz, unsigned ms) override { inner->beep(hz, ms); }
};

// Destroyed after the machine's end has unhooked the host, so nothing
// reaches the watch once it is gone.
std::unique_ptr<Watch> watch;

}  // namespace

// The machine has started and made its host; the watch joins it here.
int talm_main(int argc, char** argv) {
    if (const char* name = std::getenv("SOAK_RECORD"); name && *name) record = std::fopen(name, "w");
    if (dos::Host* h = dos::host()) {
        watch = std::make_unique<Watch>(h);
        dos::set_host(watch.get());
    }
    return talm_watched_main(argc, argv);
}
