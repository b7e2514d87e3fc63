#pragma once

// How the C library's allocator serves the client. The client lives all day in the tray after a
// few bursts of work (the window's first paint, the server list, a ping run), and glibc keeps what
// those bursts freed for later allocations that never come.
class HeapTuning final
{
public:
    // Before the first thread starts.
    static void configure();

    // Hands memory freed since the last burst back to the system; for the end of a burst.
    static void releaseFreedMemory();

    HeapTuning() = delete;
};
