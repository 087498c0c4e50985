#pragma once
// The engine log: info, warning and error entries, written to the console, to an optional text
// file (one entry per line: "info|warning|error<TAB>text") and kept in memory so that tests and
// the snapshot can read them. Texts are UTF-8 and written exactly as given.
//
// Memory keeps only the most recent entries (kDefaultMemoryLimit unless set): some game systems
// write a line on every pulse, and a long battle must not grow memory without bound. The file
// and the console get every entry.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Adds the text file sink; returns false (and logs an error) when the file cannot be opened.
    bool openFile(const std::filesystem::path& file);
    void setConsole(bool on);

    void write(LogLevel level, std::string text);
    void info(std::string text) { write(LogLevel::Info, std::move(text)); }
    void warning(std::string text) { write(LogLevel::Warning, std::move(text)); }
    void error(std::string text) { write(LogLevel::Error, std::move(text)); }

    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... a) {
        info(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void warningf(fmt::format_string<A...> f, A&&... a) {
        warning(fmt::format(f, std::forward<A>(a)...));
    }
    template <class... A>
    void errorf(fmt::format_string<A...> f, A&&... a) {
        error(fmt::format(f, std::forward<A>(a)...));
    }

    static constexpr std::size_t kDefaultMemoryLimit = 20000;

    // The most recent entries since start (or the last clear), oldest first.
    const std::deque<LogEntry>& entries() const { return entries_; }
    void clearEntries() { entries_.clear(); }
    // How many entries memory keeps (at least 1); older ones are dropped first.
    void setMemoryLimit(std::size_t entries);
    std::size_t memoryLimit() const { return limit_; }
    // Entries dropped from memory so far (they are still in the file and on the console).
    std::size_t droppedEntries() const { return dropped_; }
    // Convenience for tests: entries of one level, texts only.
    std::vector<std::string> texts(LogLevel level) const;
    bool contains(const std::string& text) const;

private:
    std::shared_ptr<spdlog::logger> console_;
    std::shared_ptr<spdlog::logger> file_;
    bool consoleOn_ = true;
    std::deque<LogEntry> entries_;
    std::size_t limit_ = kDefaultMemoryLimit;
    std::size_t dropped_ = 0;
};

}  // namespace engine
