#ifndef KYHEAPPOLICY_H
#define KYHEAPPOLICY_H

// How the program keeps its heap while long lists come and go (glibc's allocator; with
// another C library the allocator is left to itself).
//
// A long list takes hundreds of megabytes at a million tasks, read on one thread and
// freed on another. Left to itself, glibc keeps what a thread's heap let go (it raises its
// trim threshold with each large block freed), so each list switch would leave the program
// larger. Handed back at once, the pages come in again a fault each as the next list is
// read, on the window's thread too (its arrays), and a fault of a fresh page can cost
// more than reading the row that lies in it. So the pages a long list lets go wait for
// the list read next, which grows into them, and go back once a long list has been read
// since, or some seconds later when no list is being read.
//
// The lists tell it what happens; it decides when the heap's free pages go back, and
// hands them back on a list thread (the hand-back walks every heap, for up to tenths of
// a second at a million tasks, and holds each heap meanwhile).
class KyHeapPolicy
{
public:
    // Fixes the allocator's settings for the process; called at start-up, before any list
    // is read (and by the benchmarks and tests that measure the heap). Later calls change
    // nothing.
    static void install();

    // A list's reading begins, and ends (stopped, or read whole): a list of longList rows
    // reads into the pages the last long list let go. No hand-back while a list is read:
    // it holds the heaps the reading allocates from.
    static void readingBegins();
    static void readingEnds(bool longList);
    // A list's rows were freed (a long list's on a list thread, after the rows).
    static void listGone(bool longList);

    // How long the pages of a long list that went wait for the next long list when none is
    // read (ten seconds unless set; the tests wait less).
    static void setKeepFreedFor(int ms);
};

#endif // KYHEAPPOLICY_H
