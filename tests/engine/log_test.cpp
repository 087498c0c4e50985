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

}  // namespace
