// The display controller. It draws the traces, from the waveform devices when asked to and from capture memory while
// the board runs freely, and lays the pages of screen memory over them.
#pragma once

#include <array>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/board/display_registers.h"
#include "sim/board.h"
#include "sim/capture/trace_feed.h"
#include "sim/display/picture.h"
#include "sim/display/wave_device.h"

namespace sim {

class DisplayController : public AddressRange {
public:
    DisplayController(Board& board, TraceFeed& feed);

    // What the LCD shows now.
    Frame compose();
    // How many traces of a source have been drawn since power-on.
    std::uint64_t traceCount(int source) const;

    // Another layer, such as the digital traces, painted behind the channels: given the layer-enable word and the
    // layout.
    using LayerPainter = std::function<void(Frame&, std::uint32_t layerEnable, std::uint32_t layout)>;
    void addLayer(LayerPainter painter) { layers_.push_back(std::move(painter)); }

    std::uint32_t load(std::uint32_t offset, int width) override;
    void store(std::uint32_t offset, int width, std::uint32_t value) override;

private:
    // Samples and the columns that they are spread over.
    struct Sweep {
        std::vector<std::uint8_t> samples;
        int firstColumn = 0, lastColumn = 0;
    };
    // What is to be drawn of one source.
    struct Drawing {
        int source;
        Sweep main, zoom;
        bool skipZeros = false;
    };
    struct Source {
        WaveDevice mainDevice, zoomDevice;
        TraceLayer layer;
        std::uint64_t traceCount = 0;
    };

    template <class T>
    T get(platform::Register<T> reg) {
        return static_cast<T>(load(reg.offset, sizeof(T)));
    }

    // Where the main samples of a source go in the layout in force; none for a source that no split window shows.
    struct Placement {
        Viewport view;
        int columns = platform::display::WaveColumns;  // the pixels that the 750 columns take
    };
    std::optional<Placement> mainPlacement(int source, std::uint32_t layout);
    std::optional<Placement> splitPlacement(int source);

    bool isShown(int source);
    void applyPersistence(int source);
    void clear(std::uint32_t sources);

    void drawFromDevices(std::uint32_t sources);
    void runFreely(std::stop_token stop);
    void drawFromMemory(const RecordView& record);
    Sweep sweepOfRecord(const RecordView& record, int channel, platform::display::WindowRegisters window,
                        std::int64_t centre);
    std::vector<Trace> rasterise(std::span<Drawing> drawings);
    void show(std::span<const Drawing> drawings, std::vector<Trace> traces, bool onTop = false);

    std::vector<int> sourcesBackToFront();
    void paintTraces(Frame& frame);

    Board& board_;
    TraceFeed& feed_;
    Memory screenMemory_{platform::display::ScreenMemoryBytes};

    mutable std::recursive_mutex lock_;  // for the registers and the layers; never held while rasterising
    Memory registers_{platform::DispCtrlRegs.size};
    std::array<Source, platform::display::WaveSourceCount> sources_;
    // Counts what makes a record that is being drawn from memory out of date.
    std::uint64_t interventions_ = 0;

    std::vector<LayerPainter> layers_;
    std::jthread freeRunner_;
};

}  // namespace sim
