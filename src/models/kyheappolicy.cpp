#include "models/kyheappolicy.h"

#include "models/tasklistthreads.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

#ifdef __GLIBC__
// Free heap, in bytes, that lists that go leave with the allocator in any case: about what
// a short list takes, which the next list reads into again.
constexpr size_t kKeptFreeAtLeast = 16 * 1024 * 1024;
// The free heap right after the last hand-back. Free space whose pages went back stays
// counted as free, so only what lies free beyond this was let go since.
std::atomic<size_t> freeAfterHandBack { 0 };
#endif

void handBackFreePages()
{
#ifdef __GLIBC__
    malloc_trim(0);
    freeAfterHandBack = mallinfo2().fordblks;
#endif
}

// Short lists keep what they let go since the last hand-back up to kKeptFreeAtLeast, or a
// twentieth of what is in use: pages handed back at every switch would come in again a
// fault each.
void handBackIfMuchLetGo()
{
#ifdef __GLIBC__
    const struct mallinfo2 heap = mallinfo2();
    const size_t since = heap.fordblks > freeAfterHandBack ? heap.fordblks - freeAfterHandBack : 0;
    if (since > std::max(kKeptFreeAtLeast, heap.uordblks / 20))
        handBackFreePages();
#endif
}

std::atomic<int> keepFreedForMs { 10000 };

// Under keptMutex: lists being read, whether the pages a long list let go wait to go back,
// whether they have waited long enough (a long list was read since, or the time is up),
// and which wait the timer running is for.
QMutex keptMutex;
int readingsUnderWay = 0;
bool handBackDue = false;
bool keptLongEnough = false;
int keptGeneration = 0;

// With keptMutex held.
void handBackIfDue()
{
    if (!handBackDue || !keptLongEnough || readingsUnderWay > 0)
        return;
    handBackDue = false;
    TaskListThreads::pool()->start([] { handBackFreePages(); });
}

// The pages of a long list that went wait for the next long list, or the time set.
void keepFreedPages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        handBackFreePages();
        return;
    }
    QMutexLocker lock(&keptMutex);
    handBackDue = true;
    keptLongEnough = false;
    const int generation = ++keptGeneration;
    // The timer belongs to the application's thread; the rows were freed on another.
    QMetaObject::invokeMethod(app, [app, generation] {
        QTimer::singleShot(keepFreedForMs.load(), app, [generation] {
            QMutexLocker lock(&keptMutex);
            if (generation != keptGeneration)
                return;
            keptLongEnough = true;
            handBackIfDue();
        });
    }, Qt::QueuedConnection);
}

} // namespace

void KyHeapPolicy::install()
{
#ifdef __GLIBC__
    static const bool installed = [] {
        // Free space at a heap's top beyond 1 MB goes back as it is freed, whatever large
        // blocks were freed before; blocks up to 32 MB (the most glibc's raised threshold
        // reaches) still come from the heaps, so a list's large arrays are not mapped and
        // faulted in afresh on every load.
        // No fast bins: a list's rows freed on a list thread left tens of thousands of
        // small blocks there, and the next large block freed joined them all at once under
        // its heap's lock, for tens of milliseconds in which the window's thread waited to
        // free a text from that heap.
        return mallopt(M_TRIM_THRESHOLD, 1024 * 1024) == 1 && mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1
            && mallopt(M_MXFAST, 0) == 1;
    }();
    Q_UNUSED(installed);
#endif
}

void KyHeapPolicy::readingBegins()
{
    QMutexLocker lock(&keptMutex);
    ++readingsUnderWay;
}

void KyHeapPolicy::readingEnds(bool longList)
{
    QMutexLocker lock(&keptMutex);
    --readingsUnderWay;
    keptLongEnough = keptLongEnough || longList;
    handBackIfDue();
}

void KyHeapPolicy::listGone(bool longList)
{
    if (longList) {
        keepFreedPages();
        return;
    }
    TaskListThreads::pool()->start([] {
        {
            // Pages a long list let go that wait for the next list are not a short
            // list's to hand back.
            QMutexLocker lock(&keptMutex);
            if (handBackDue)
                return;
        }
        handBackIfMuchLetGo();
    });
}

void KyHeapPolicy::setKeepFreedFor(int ms)
{
    keepFreedForMs = ms;
}
