/*
 * Checks Published, which holds one const object that readers reach through a section returned by
 * read() while publish swaps in replacements. A replaced object is freed at once when no section
 * is open. Otherwise it is kept as retired until reclaim runs after the readers leave, and the
 * destructor frees whatever remains.
 */
#include "dsp/Published.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace hushnow {
namespace {

// Counts its destructions in a shared counter, so the tests see exactly when objects are freed.
struct Tracked {
    int value;
    int* destroyed;
    ~Tracked() { ++*destroyed; }
};

class PublishedTest : public ::testing::Test {
protected:
    std::unique_ptr<const Tracked> make(int value) { return std::make_unique<const Tracked>(value, &destroyed); }
    int destroyed = 0;
};

TEST_F(PublishedTest, ReplacedObjectIsFreedAtOnceWhenNobodyReads) {
    Published<Tracked> p(make(1));
    EXPECT_EQ(p.read()->value, 1);
    p.publish(make(2));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(p.current().value, 2);
    EXPECT_EQ(p.read()->value, 2);
}

TEST_F(PublishedTest, ObjectInUseSurvivesUntilTheReaderLeaves) {
    Published<Tracked> p(make(1));
    {
        const auto section = p.read();
        p.publish(make(2));
        p.publish(make(3));
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(section->value, 1);  // still readable
        EXPECT_EQ(p.retiredCount(), 2u);
        // Reclaim while the section is open frees nothing, because the section may still point at
        // object 1.
        p.reclaim();
        EXPECT_EQ(destroyed, 0);
    }
    // This read's section ends with the statement, so the reclaim below finds no reader.
    EXPECT_EQ(p.read()->value, 3);
    p.reclaim();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(p.retiredCount(), 0u);
}

TEST_F(PublishedTest, DestructorFreesEverything) {
    {
        Published<Tracked> p(make(1));
        {
            const auto section = p.read();
            p.publish(make(2));
        }
    }
    EXPECT_EQ(destroyed, 2);
}

// Publishes pairs (i, −i); a reader that saw a from one object and b from another would count a
// mismatch.
TEST_F(PublishedTest, ReaderSeesWholeObjectsWhileTheWriterPublishes) {
    struct Pair {
        long a, b;
    };
    Published<Pair> p(std::make_unique<const Pair>(0, 0));
    std::atomic<bool> stop{false};
    std::atomic<long> mismatches{0};
    std::thread reader([&] {
        while (!stop.load()) {
            const auto section = p.read();
            if (section->a != -section->b) ++mismatches;
        }
    });
    for (long i = 1; i <= 2000; ++i) p.publish(std::make_unique<const Pair>(i, -i));
    stop = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace hushnow
