// The engine log: memory keeps the most recent entries only, the text file keeps them all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"

namespace {

TEST(LogTest, MemoryKeepsTheMostRecentEntriesAndTheFileKeepsAll) {
    const auto file = std::filesystem::temp_directory_path() / "mergefront-log-test.txt";
    {
        engine::Log log;
        log.setConsole(false);
        ASSERT_TRUE(log.openFile(file));
        EXPECT_EQ(log.memoryLimit(), engine::Log::kDefaultMemoryLimit);
        log.setMemoryLimit(3);
        for (int i = 0; i < 5; ++i) log.info("pulse " + std::to_string(i));
        log.error("last");
        ASSERT_EQ(log.entries().size(), 3u);
        EXPECT_EQ(log.entries().front().text, "pulse 3");
        EXPECT_EQ(log.entries().back().text, "last");
        EXPECT_EQ(log.entries().back().level, engine::LogLevel::Error);
        EXPECT_EQ(log.droppedEntries(), 3u);
        EXPECT_FALSE(log.contains("pulse 0"));
        // Shrinking drops the oldest at once; 0 still keeps the newest entry.
        log.setMemoryLimit(0);
        ASSERT_EQ(log.entries().size(), 1u);
        EXPECT_EQ(log.entries().front().text, "last");
    }
    std::ifstream in(file);
    int lines = 0;
    std::string line, first;
    while (std::getline(in, line))
        if (lines++ == 0) first = line;
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(first, "info\tpulse 0");
    std::filesystem::remove(file);
}

// Texts share one ring of bytes: when it comes round, the oldest texts make room, and what is
// kept is never overwritten by what came later.
TEST(LogTest, LongTextsMakeRoomByDroppingTheOldest) {
    engine::Log log;
    log.setConsole(false);
    const std::size_t each = engine::Log::kMemoryBytes / 20;  // 20 fit, a little room left
    for (int i = 0; i < 70; ++i) log.info(std::string(each + std::size_t(i), char('a' + i % 26)));
    const auto entries = log.entries();
    ASSERT_GE(entries.size(), 15u);
    ASSERT_LE(entries.size(), 20u);
    const int first = 70 - int(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const int i = first + int(k);
        ASSERT_EQ(entries[k].text, std::string(each + std::size_t(i), char('a' + i % 26)))
            << "entry " << i;
    }
    EXPECT_EQ(log.droppedEntries(), std::size_t(first));

    // An empty text keeps its place next to the texts that follow it.
    log.clearEntries();
    log.info("");
    log.info("x");
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].text, "");
    EXPECT_EQ(log.entries()[1].text, "x");

    // A text longer than a sixteenth of the memory is kept cut; the file and console get it all.
    log.warning(std::string(engine::Log::kMemoryBytes, 'z'));
    EXPECT_EQ(log.entries().back().text.size(), engine::Log::kMemoryBytes / 16);
    // Writing one of its own entries again is safe.
    const std::string again(log.entries().front().text);
    log.info(log.entries().front().text);
    EXPECT_EQ(log.entries().back().text, again);
    log.clearEntries();
    EXPECT_TRUE(log.entries().empty());
    log.info("after");
    EXPECT_EQ(log.entries().front().text, "after");
}

}  // namespace
