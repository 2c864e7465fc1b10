// The web build (WebAssembly by emscripten) is a POSIX system to the text I/O
// layer (platform_posix.cpp), but for one thing: its host, the web page that
// runs the program in a worker, cannot stop the running code when the user
// presses the interrupt key. The host holds the key's press in a flag; the
// program takes it where it looks (the march once a step, a read that waits
// for the console) and goes on the POSIX way: the signal is raised, and its
// handler, installed as on any POSIX system, writes the complete records.
// This system's raise then does not end the process (the default action of
// its signals is nothing), so the end by the signal is made here, with the
// status a shell shows for it.
#include <emscripten.h>
#include <signal.h>

#include "textio/interrupts.hpp"
#include "textio/platform.hpp"

namespace {

// Whether the host holds an interrupt for the program, taking it: the page's
// worker asks the flag it shares with the page (web/canal-worker.js); a host
// without an interrupt key (Node) has none to give.
EM_JS(int, interruptTakenFromHost, (), {
    return Module["canalTakeInterrupt"] && Module["canalTakeInterrupt"]() ? 1 : 0;
});

}  // namespace

namespace canal {

void takePendingInterrupt() {
    if (!interruptTakenFromHost()) return;
    struct sigaction current {};
    // An interrupt the process was started to ignore stays ignored.
    if (sigaction(SIGINT, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
    raise(SIGINT);
    // Held (the end of the run has begun): the signal waits, and the end goes on.
    sigset_t pending;
    sigemptyset(&pending);
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGINT)) return;
    platform::exitProcess(128 + SIGINT);
}

}  // namespace canal

// For the host's read of the console: an interrupt while the program waits
// for a line is taken inside the read, as a signal would be.
extern "C" EMSCRIPTEN_KEEPALIVE void canal_take_pending_interrupt() { canal::takePendingInterrupt(); }
