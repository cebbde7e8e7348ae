// The simulated board: an address bus, a table of device nodes and a table of bench commands. The parts of the
// simulator attach themselves to these in Assemble().
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board/board.h"

namespace sim {

// Something that answers at physical addresses. Offsets count from its base. It is called from several threads.
class AddressRange {
public:
    virtual ~AddressRange() = default;
    virtual std::uint32_t load(std::uint32_t offset, int width) = 0;
    virtual void store(std::uint32_t offset, int width, std::uint32_t value) = 0;
    virtual void loadBlock(std::uint32_t offset, std::span<std::uint8_t> bytes, std::uint32_t step);
    virtual std::span<std::uint8_t> map(std::uint32_t /*offset*/, std::size_t /*size*/) { return {}; }
    // A simulated part takes each store as it comes, so there is nothing to wait for.
    virtual void flush(std::uint32_t /*offset*/, std::size_t /*size*/) {}
};

// Plain memory: zeroed, and it takes no room until it is written.
class Memory : public AddressRange {
public:
    explicit Memory(std::size_t size);
    Memory(const Memory&) = delete;
    ~Memory() override;

    std::span<std::uint8_t> bytes() const { return bytes_; }
    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;
    std::span<std::uint8_t> map(std::uint32_t offset, std::size_t size) override;

private:
    std::span<std::uint8_t> bytes_;
};

// The answer to a bench command.
struct Reply {
    bool ok = true;
    std::string text;
};
inline Reply Ok(std::string result = {}) { return {true, std::move(result)}; }
inline Reply Error(std::string reason) { return {false, std::move(reason)}; }

// The words that follow a command's name.
using Arguments = std::span<const std::string_view>;
using CommandHandler = std::function<Reply(Arguments)>;

class Board final : public platform::Board {
public:
    explicit Board(int channelCount) : channelCount_(channelCount) {}

    int channelCount() const { return channelCount_; }

    // Makes a part that lives as long as the board; parts are destroyed in reverse order.
    template <class Part, class... Args>
    Part& add(Args&&... args) {
        auto part = std::make_shared<Part>(std::forward<Args>(args)...);
        parts_.push_back(part);
        return *part;
    }
    ~Board() override;

    // Only during assembly. A range attached later covers an earlier one.
    void attach(platform::PhysicalAddress base, std::size_t size, AddressRange& range);
    void attach(platform::System& system) { system_ = &system; }
    void addCommand(std::string name, CommandHandler handler);
    // The handler of a command so far, so that a part can take over some of its arguments; null when there is none.
    CommandHandler command(std::string_view name) const;
    // Gives the command's first words that `claims` takes to `handler`, and the others to the command as it was.
    void addCommandFor(std::string name, std::function<bool(Arguments)> claims, CommandHandler handler);
    // Nodes may also come and go while the instrument runs.
    void attach(std::string_view path, platform::Device& device);
    void detach(std::string_view path);

    // Carries out one bench command.
    Reply execute(std::string_view line);

    bool decodes(platform::PhysicalAddress address, std::size_t size) override;
    std::uint32_t load(platform::PhysicalAddress address, int width) override;
    void store(platform::PhysicalAddress address, int width, std::uint32_t value) override;
    void loadBlock(platform::PhysicalAddress address, std::span<std::uint8_t> bytes, std::uint32_t step = 1) override;
    std::span<std::uint8_t> map(platform::PhysicalAddress address, std::size_t size) override;
    void flush(platform::PhysicalAddress address, std::size_t size) override;
    // The pool of contiguous memory behind PhysMemDevice. Blocks are zeroed, and take no room until written.
    std::optional<platform::PhysicalBlock> allocate(std::size_t size);
    void release(const void* block);
    // False when no block starts there.
    bool releaseAt(platform::PhysicalAddress address);
    // Of a byte of an allocated block; 0 for any other.
    platform::PhysicalAddress physicalAddressOf(const void* byte);
    platform::Device* open(std::string_view path) override;
    platform::System& operatingSystem() override { return *system_; }

private:
    struct Mapping {
        platform::PhysicalAddress base;
        std::size_t size;
        AddressRange* range;
    };
    const Mapping* find(platform::PhysicalAddress address, std::size_t size) const;

    int channelCount_;
    std::vector<std::shared_ptr<void>> parts_;
    std::vector<Mapping> mappings_;
    std::map<std::string, CommandHandler, std::less<>> commands_;
    platform::System* system_ = nullptr;

    std::mutex lock_;  // for what follows
    std::map<std::string, platform::Device*, std::less<>> devices_;
    std::map<platform::PhysicalAddress, std::unique_ptr<Memory>> blocks_;
};

}  // namespace sim
