#include "engine/core/log.h"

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

Log::Log() {
    // Not registered globally: several engines may live in one test process.
    auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    console_ = std::make_shared<spdlog::logger>("mergefront", sink);
    console_->set_pattern("%^[%l]%$ %v");
    console_->set_level(spdlog::level::info);
}

Log::~Log() {
    if (file_) file_->flush();
}

bool Log::openFile(const std::filesystem::path& file) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
        file_ = std::make_shared<spdlog::logger>("mergefront-file", sink);
        file_->set_pattern("%v");
        file_->flush_on(spdlog::level::info);
        return true;
    } catch (const std::exception& e) {
        error("log: cannot open '" + file.string() + "' for writing: " + e.what());
        return false;
    }
}

void Log::setConsole(bool on) {
    consoleOn_ = on;
}

void Log::write(LogLevel level, std::string text) {
    if (consoleOn_) console_->log(ToSpd(level), "{}", text);
    if (file_) file_->info("{}\t{}", LogLevelName(level), text);
    entries_.push_back(LogEntry{level, std::move(text)});
    while (entries_.size() > limit_) {
        entries_.pop_front();
        ++dropped_;
    }
}

void Log::setMemoryLimit(std::size_t entries) {
    limit_ = entries < 1 ? 1 : entries;
    while (entries_.size() > limit_) {
        entries_.pop_front();
        ++dropped_;
    }
}

std::vector<std::string> Log::texts(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

bool Log::contains(const std::string& text) const {
    for (auto& e : entries_)
        if (e.text == text) return true;
    return false;
}

}  // namespace engine
