// Movie frame buffers are used again once the picture on show lets go of them.
#include "media/frame_pool.h"

#include <QTest>

#include <set>

using media::FramePool;

class TestFramePool : public QObject {
    Q_OBJECT
private slots:
    void framesHaveThePoolsSize();
    void aFrameLetGoIsUsedAgain();
    void keepsNoMoreSparesThanAsked();
    void framesOutliveThePool();
};

// Each pixel takes 4 bytes, so the stride is width × 4 and the buffer is 1280 × 240 = 307200
// bytes.
void TestFramePool::framesHaveThePoolsSize() {
    FramePool pool(320, 240, 2);
    auto frame = pool.take();
    QCOMPARE(frame->width, 320);
    QCOMPARE(frame->height, 240);
    QCOMPARE(frame->stride, 320 * 4);
    QCOMPARE(frame->pixels.size(), std::size_t(320 * 4 * 240));
}

// A frame returns to the pool when its last shared_ptr goes, and take hands it out again
// unchanged.
void TestFramePool::aFrameLetGoIsUsedAgain() {
    FramePool pool(64, 48, 2);
    auto first = pool.take();
    first->ms = 40;
    first->pixels[0] = 7;
    const std::uint8_t* pixels = first->pixels.data();
    auto second = pool.take(); // the first is still out: a new one
    QVERIFY(second->pixels.data() != pixels);
    first.reset();
    auto again = pool.take();
    QCOMPARE(again->pixels.data(), pixels);
    QCOMPARE(again->pixels[0], std::uint8_t(7)); // as left: nothing is cleared
    QCOMPARE(again->ms, std::int64_t(40));
}

// With one spare kept, only one of the three freed frames comes back; y is then a different
// buffer.
void TestFramePool::keepsNoMoreSparesThanAsked() {
    FramePool pool(16, 16, 1);
    std::set<const std::uint8_t*> old;
    {
        auto a = pool.take();
        auto b = pool.take();
        auto c = pool.take();
        old = {a->pixels.data(), b->pixels.data(), c->pixels.data()};
    }
    auto x = pool.take();
    auto y = pool.take();
    QVERIFY(old.count(x->pixels.data()) == 1);
    QVERIFY(y->pixels.data() != x->pixels.data());
    QCOMPARE(x->width, 16);
    QCOMPARE(y->width, 16);
}

// The frame's memory stays valid after the pool is gone, as long as the shared_ptr holds it.
void TestFramePool::framesOutliveThePool() {
    std::shared_ptr<media::VideoFrame> kept;
    {
        FramePool pool(32, 32, 4);
        kept = pool.take();
    }
    kept->pixels[5] = 1; // still the frame's own memory
    QCOMPARE(kept->pixels[5], std::uint8_t(1));
    kept.reset();
}

QTEST_GUILESS_MAIN(TestFramePool)
#include "tst_frame_pool.moc"
