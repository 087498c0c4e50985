/*
 * Sends an entry to the console and file loggers, then copies its text into a fixed ring of bytes,
 * with a second ring of slots pointing into it. Formatted calls build their text in a reused
 * buffer and go the same way. Both rings lose entries from the oldest end, so slots and texts stay
 * in the same order, and LogEntries reads the slots in place by age.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

namespace {
spdlog::level::level_enum ToSpd(LogLevel l) {
    switch (l) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}
}  // namespace

struct Log::Backend {
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;
    std::unique_ptr<char[]> bytes;  // kMemoryBytes, made at the first entry
};

Log::Log() : backend_(new Backend) {
    // Not registered globally: several engines may live in one test process.
    try {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        backend_->console = std::make_shared<spdlog::logger>("mergefront", sink);
    } catch (...) {
        // ~Log does not run when the constructor throws, so the backend is freed here.
        delete backend_;
        throw;
    }
    backend_->console->set_pattern("%^[%l]%$ %v");
    backend_->console->set_level(spdlog::level::info);
}

Log::~Log() {
    if (backend_->file) backend_->file->flush();
    delete backend_;
}

bool Log::openFile(const std::string& file) {
    try {
        // true truncates: what the file held before is lost.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file, true);
        backend_->file = std::make_shared<spdlog::logger>("mergefront-file", sink);
        backend_->file->set_pattern("%v");
        // write() logs to the file at info whatever the entry's level, so this flushes after every
        // entry.
        backend_->file->flush_on(spdlog::level::info);
        return true;
    } catch (const std::exception& e) {
        error("log: cannot open '" + file + "' for writing: " + e.what());
        return false;
    }
}

void Log::setConsole(bool on) {
    consoleOn_ = on;
}

void Log::write(LogLevel level, std::string_view text) {
    // The text is passed as an argument, so braces in it are not read as a format.
    if (consoleOn_) backend_->console->log(ToSpd(level), "{}", text);
    if (backend_->file) backend_->file->info("{}\t{}", LogLevelName(level), text);
    keep(level, text);
}

void Log::vwritef(LogLevel level, fmt::string_view f, fmt::format_args args) {
    format_.clear();
    fmt::vformat_to(std::back_inserter(format_), f, args);
    write(level, std::string_view(format_.data(), format_.size()));
}

std::size_t Log::offsetOf(const LogEntry& e) const {
    return static_cast<std::size_t>(e.text.data() - backend_->bytes.get());
}

void Log::keep(LogLevel level, std::string_view text) {
    // Slots are made here, so a limit set before the first entry only changes limit_.
    if (ring_.empty()) {
        ring_.resize(limit_);
        backend_->bytes = std::make_unique_for_overwrite<char[]>(kMemoryBytes);
    }
    // The cut is at 131072 bytes, a sixteenth of 2 MiB.
    const std::size_t n = std::min(text.size(), kMemoryBytes / 16);
    if (count_ == limit_) dropOldest();
    // Texts of the lap before lie from tail_ to the end and are the oldest, in order: those in
    // the way of the new text go.
    // Every entry takes at least one byte, so that offsets grow within a lap and an empty text is
    // not taken for one in the way of the next.
    const std::size_t room = std::max<std::size_t>(n, 1);
    // A text is never split across the end. The tail's old entries must go before tail_ returns to
    // 0, or they would no longer be the oldest by offset.
    if (tail_ + room > kMemoryBytes) {
        while (count_ > 0 && offsetOf(ring_[head_]) >= tail_) dropOldest();
        tail_ = 0;
    }
    // With tail_ at 100 and a 50-byte text, entries starting at 100 to 149 go and one at 150
    // stays. An offset below tail_ belongs to the current lap and ends the loop.
    while (count_ > 0 && offsetOf(ring_[head_]) >= tail_ && offsetOf(ring_[head_]) < tail_ + room)
        dropOldest();
    char* at = backend_->bytes.get() + tail_;
    // memmove: the text may be one of the log's own entries.
    if (n > 0) std::memmove(at, text.data(), n);
    ring_[(head_ + count_) % limit_] = LogEntry{level, std::string_view(at, n)};
    ++count_;
    tail_ += room;
}

void Log::dropOldest() {
    head_ = (head_ + 1) % limit_;
    --count_;
    ++dropped_;
}

void Log::clearEntries() {
    // The memory stays allocated, and dropped_ does not count entries cleared this way.
    head_ = count_ = tail_ = 0;
}

void Log::setMemoryLimit(std::size_t entries) {
    const std::size_t limit = entries < 1 ? 1 : entries;
    if (limit == limit_) return;
    while (count_ > limit) dropOldest();
    // Slots wrap by the old limit_, so they are copied out by age before it changes: with limit_
    // 4, head_ 3 and two entries, slots 3 and 0 become 0 and 1. The texts stay where they are.
    if (!ring_.empty()) {
        std::vector<LogEntry> ring(limit);
        for (std::size_t i = 0; i < count_; ++i) ring[i] = ring_[(head_ + i) % limit_];
        ring_ = std::move(ring);
        head_ = 0;
    }
    limit_ = limit;
}

std::vector<std::string> Log::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries())
        if (e.level == level) out.emplace_back(e.text);
    return out;
}

bool Log::contains(const std::string& text) const {
    for (auto& e : entries())
        if (e.text == text) return true;
    return false;
}

std::size_t LogEntries::size() const {
    return log_->count_;
}

const LogEntry& LogEntries::operator[](std::size_t i) const {
    // Precondition: i is below size(); 0 is the oldest entry.
    return log_->ring_[(log_->head_ + i) % log_->limit_];
}

}  // namespace engine
