#include "sim/display/display_controller.h"

#include <pthread.h>

#include <algorithm>

#include "platform/board/la_registers.h"

namespace sim {
namespace {

using namespace platform::display;

constexpr int Channels = 4;
constexpr int FirstReference = 4, References = 4;
constexpr int MathSource = 8;

constexpr GrColour White = Rgb(255, 255, 255), Red = Rgb(255, 0, 0);
constexpr std::array<GrColour, WaveSourceCount> SourceColours{
    Rgb(255, 207, 0), Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(0, 255, 0), White, White, White, White, Red, Red};

// The LCD's refresh. It is in the PC's time, so that --speed does not multiply the drawing.
constexpr std::chrono::microseconds RefreshPeriod{16'667};
// A longer stretch of memory is thinned for the screen.
constexpr std::int64_t MostSamplesPerSweep = 1'000'000;

constexpr bool HasBit(std::uint32_t word, int bit) { return word >> bit & 1; }

// The X source of an XY pair is the one with the even number.
constexpr bool IsXSource(int source) { return source < MathSource && source % 2 == 0; }

Afterglow::Mode PersistenceMode(bool off, bool infinite) {
    return off ? Afterglow::Mode::Off : infinite ? Afterglow::Mode::Infinite : Afterglow::Mode::Timed;
}

void Append(Trace& trace, const Trace& more) { trace.insert(trace.end(), more.begin(), more.end()); }

// A column of a sweep, where its window is narrower than the 750 columns. One left of them stays so.
int NarrowedColumn(int column, int columns) {
    return column < 0 ? column : static_cast<int>(std::int64_t{column} * columns / WaveColumns);
}

}  // namespace

DisplayController::DisplayController(Board& board, TraceFeed& feed) : board_(board), feed_(feed) {
    board.attach(platform::DispCtrlRegs.base, platform::DispCtrlRegs.size, *this);
    board.attach(ScreenMemoryBase, ScreenMemoryBytes, screenMemory_);
    for (int source = 0; source < WaveSourceCount; ++source) {
        const std::string name(WaveSourceNames[source]);
        board.attach(std::string(MainWaveDevicePrefix) + name, sources_[source].mainDevice);
        board.attach(std::string(ZoomWaveDevicePrefix) + name, sources_[source].zoomDevice);
        sources_[source].mainDevice.onPersistenceChange([this, source] { applyPersistence(source); });
    }
    freeRunner_ = std::jthread([this](std::stop_token stop) { runFreely(stop); });
}

// ---- Registers

std::uint32_t DisplayController::load(std::uint32_t offset, int width) {
    const std::scoped_lock lock(lock_);
    return registers_.load(offset, width);
}

// A draw or a clear is done before the store returns, so the request words and the busy word always read 0.
void DisplayController::store(std::uint32_t offset, int width, std::uint32_t value) {
    if (offset == DrawRequest.offset) return drawFromDevices(value);
    if (offset == ClearRequest.offset) return clear(value);
    if (offset == DrawBusy.offset) return;

    const std::scoped_lock lock(lock_);
    registers_.store(offset, width, value);
    if (offset == Persistence.offset) {
        for (int source = 0; source < WaveSourceCount; ++source) applyPersistence(source);
    }
}

// ---- Windows

auto DisplayController::mainPlacement(int source, std::uint32_t layout) -> std::optional<Placement> {
    if (layout == SplitLayout) return splitPlacement(source);
    return Placement{layout == FullLayout ? FullViewport : OverviewViewport};
}

// A window whose registers would reach outside the screen, or deflect further than the full window does, shows
// nothing.
auto DisplayController::splitPlacement(int source) -> std::optional<Placement> {
    for (int window = 0; window < SplitWindowCount; ++window) {
        const SplitWindowRegisters regs = SplitWindowRegs(window);
        if (!HasBit(get(regs.sources), source)) continue;
        const std::uint32_t left = get(regs.left), columns = get(regs.columns), top = get(regs.top),
                            bottom = get(regs.bottom), centre = get(regs.centreRow), scale = get(regs.milliRowsPerCode);
        constexpr auto Width = static_cast<std::uint32_t>(ScreenWidth),
                       Height = static_cast<std::uint32_t>(ScreenHeight);
        const bool fits = columns > 0 && columns <= WaveColumns && left <= Width - columns && top <= bottom &&
                          bottom < Height && centre < Height && scale <= MostMilliRowsPerCode;
        if (!fits) return std::nullopt;
        return Placement{{static_cast<int>(left), static_cast<int>(top), static_cast<int>(bottom),
                          static_cast<int>(centre), scale / MilliRowsPerRow},
                         static_cast<int>(columns)};
    }
    return std::nullopt;
}

bool DisplayController::isShown(int source) {
    if (source < Channels) return HasBit(get(ChannelEnable), source);
    return HasBit(get(LayerEnable), source < MathSource ? source - FirstReference : MathLayerBit);
}

// The channels follow the register, the other sources their device's flags.
void DisplayController::applyPersistence(int source) {
    const std::scoped_lock lock(lock_);
    const std::uint16_t word = get(Persistence);
    const WaveDevice::Settings device = sources_[source].mainDevice.settings();
    const auto mode = source < Channels ? PersistenceMode(word & PersistenceOff, word & PersistenceInfinite)
                                        : PersistenceMode(device.persistOff, device.persistInfinite);
    sources_[source].layer.setPersistence({mode, mode == Afterglow::Mode::Timed ? word & PersistenceDecayMask : 0});
}

void DisplayController::clear(std::uint32_t sources) {
    const std::scoped_lock lock(lock_);
    for (int source = 0; source < WaveSourceCount; ++source) {
        if (!HasBit(sources, source)) continue;
        sources_[source].layer.clear();
        interventions_ += source < Channels;
    }
}

std::uint64_t DisplayController::traceCount(int source) const {
    const std::scoped_lock lock(lock_);
    return sources_[source].traceCount;
}

// ---- Drawing

void DisplayController::drawFromDevices(std::uint32_t sources) {
    const auto sweepOf = [](const WaveDevice& device) {
        const std::span<const std::uint8_t> samples = device.selectedSamples();
        const WindowGeometry box = device.settings().box;
        return Sweep{{samples.begin(), samples.end()}, box.firstPixel, box.lastPixel};
    };
    const std::uint32_t layout = get(Layout);
    std::vector<Drawing> drawings;
    for (int number = 0; number < WaveSourceCount; ++number) {
        // New samples of either source of an XY pair make a new figure.
        const bool partnerAsked = layout == XyLayout && number < MathSource && HasBit(sources, number ^ 1);
        if (!HasBit(sources, number) && !partnerAsked) continue;
        Source& source = sources_[number];
        drawings.push_back({number, sweepOf(source.mainDevice),
                            layout == ZoomLayout ? sweepOf(source.zoomDevice) : Sweep{},
                            source.mainDevice.settings().skipZeros != 0});
        source.mainDevice.noteDrawn();
    }
    std::vector<Trace> traces = rasterise(drawings);

    const std::scoped_lock lock(lock_);
    interventions_ += (sources & ((1u << Channels) - 1)) != 0;
    show(drawings, std::move(traces), (sources & DrawOnTop) != 0);
}

void DisplayController::runFreely(std::stop_token stop) {
    pthread_setname_np(pthread_self(), "display");
    std::optional<std::uint64_t> drawnSerial;
    while (!stop.stop_requested()) {
        const auto start = std::chrono::steady_clock::now();
        if (const auto record = feed_.liveRecord(); record && record->serial() != drawnSerial) {
            drawnSerial = record->serial();
            drawFromMemory(*record);
        }
        // Long records lower the frame rate rather than take a whole processor.
        const auto work = std::chrono::steady_clock::now() - start;
        std::this_thread::sleep_for(std::max<std::chrono::nanoseconds>(RefreshPeriod - work, work / 4));
    }
}

void DisplayController::drawFromMemory(const RecordView& record) {
    std::unique_lock lock(lock_);
    const std::uint64_t interventionsBefore = interventions_;
    lock.unlock();

    std::vector<Drawing> drawings;
    for (int channel = 0; channel < Channels; ++channel) {
        if (!isShown(channel)) continue;
        drawings.push_back({channel, sweepOfRecord(record, channel, MainWindowRegs, 0)});
        if (get(Layout) == ZoomLayout)
            drawings.back().zoom = sweepOfRecord(record, channel, ZoomWindowRegs, feed_.zoomOffset());
    }
    std::vector<Trace> traces = rasterise(drawings);
    const bool stillRunning = feed_.liveRecord() != nullptr;

    lock.lock();
    if (stillRunning && interventions_ == interventionsBefore) show(drawings, std::move(traces));
}

// The registers tell how many samples go to which columns; all 750 columns together lie around `centre`.
DisplayController::Sweep DisplayController::sweepOfRecord(const RecordView& record, int channel, WindowRegisters window,
                                                          std::int64_t centre) {
    const std::uint32_t firstColumn = get(window.firstColumn), lastColumn = get(window.lastColumn);
    if (firstColumn >= lastColumn || lastColumn >= WaveColumns) return {};
    const std::int64_t count = std::int64_t{get(window.span)} + 1, columns = lastColumn - firstColumn + 1;
    const std::int64_t start = centre + (std::int64_t{firstColumn} - WaveColumns / 2) * count / columns;

    const std::int64_t first = std::max(start, -record.length() / 2),
                       end = std::min(start + count, record.length() / 2);
    if (first >= end) return {};
    // An odd step meets both the minima and the maxima of a peak-detected record.
    const std::int64_t step = (end - first + MostSamplesPerSweep - 1) / MostSamplesPerSweep | 1;
    const auto columnOf = [&](std::int64_t sample) {
        return static_cast<int>(firstColumn + (sample - start) * columns / count);
    };
    Sweep sweep{std::vector<std::uint8_t>((end - first + step - 1) / step), columnOf(first), columnOf(end) - 1};
    record.samples(channel, first, step, sweep.samples);
    return sweep;
}

// One trace for each drawing. The figure of an XY pair is part of its X source's trace.
std::vector<Trace> DisplayController::rasterise(std::span<Drawing> drawings) {
    for (Drawing& drawing : drawings) {
        const std::uint16_t ground = drawing.source < Channels ? get(GroundLevel(drawing.source)) : 0;
        if (!(ground & GroundLevelOn)) continue;
        for (Sweep* sweep : {&drawing.main, &drawing.zoom})
            std::ranges::fill(sweep->samples, static_cast<std::uint8_t>(ground));
    }

    const std::uint32_t layout = get(Layout);
    std::vector<Trace> traces;
    for (const Drawing& drawing : drawings) {
        const TraceStyle style{.vectors = get(WaveStyle) != 0, .skipZeros = drawing.skipZeros};
        const auto sweepIn = [style](const Sweep& sweep, const Viewport& view) {
            return RasteriseSweep(sweep.samples, sweep.firstColumn, sweep.lastColumn, view, style);
        };
        Trace& trace = traces.emplace_back();
        if (const std::optional<Placement> placement = mainPlacement(drawing.source, layout)) {
            Sweep main = drawing.main;
            main.firstColumn = NarrowedColumn(main.firstColumn, placement->columns);
            main.lastColumn = NarrowedColumn(main.lastColumn + 1, placement->columns) - 1;
            trace = sweepIn(main, placement->view);
        }
        Append(trace, sweepIn(drawing.zoom, LowerViewport));

        const auto partner = std::ranges::find(drawings, drawing.source + 1, &Drawing::source);
        if (layout == XyLayout && IsXSource(drawing.source) && partner != drawings.end() && isShown(partner->source))
            Append(trace, RasteriseXy(drawing.main.samples, partner->main.samples, LowerViewport, style));
    }
    return traces;
}

void DisplayController::show(std::span<const Drawing> drawings, std::vector<Trace> traces, bool onTop) {
    const platform::Duration now = platform::Now();
    for (std::size_t i = 0; i < drawings.size(); ++i) {
        Source& source = sources_[drawings[i].source];
        if (onTop)
            source.layer.showOnTop(std::move(traces[i]));
        else
            source.layer.show(std::move(traces[i]), now);
        ++source.traceCount;
    }
}

// ---- The picture

// A layer that the order register does not name lies behind all those that it does.
std::vector<int> DisplayController::sourcesBackToFront() {
    constexpr int LayerSlots = 8, BitsPerSlot = 3;
    const auto depthOf = [order = get(LayerOrder)](int source) {
        const std::uint32_t code = source < Channels                      ? source
                                   : source < FirstReference + References ? ReferenceLayerCode
                                                                          : MathLayerCode;
        int slot = 0;
        while (slot < LayerSlots && (order >> BitsPerSlot * slot & 7) != code) ++slot;
        return slot;
    };
    std::vector<int> sources;
    for (int source = 0; source < WaveSourceCount; ++source)
        if (isShown(source)) sources.push_back(source);
    std::ranges::stable_sort(sources, std::greater(), depthOf);
    return sources;
}

// No afterglow covers a live trace, whatever their layers.
void DisplayController::paintTraces(Frame& frame) {
    const std::scoped_lock lock(lock_);
    const Intensity intensity{get(IntensityOffset[0]), get(IntensityGain[0])};
    const std::vector<int> sources = sourcesBackToFront();
    const platform::Duration now = platform::Now();
    for (const LayerPainter& layer : layers_) layer(frame, get(LayerEnable), get(Layout));
    // The slots of the logic analyzer's analog views take the colour that the module's word gives them.
    const std::uint32_t viewColour = get(platform::la::AnalogViewColour);
    const auto colourOf = [&](int source) {
        if (viewColour == 0 ||
            std::ranges::find(platform::la::AnalogViewSlots, source) == platform::la::AnalogViewSlots.end())
            return SourceColours[source];
        return Rgb(viewColour >> 16 & 0xFF, viewColour >> 8 & 0xFF, viewColour & 0xFF);
    };
    for (const int source : sources) sources_[source].layer.paintAfterglow(frame, colourOf(source), intensity, now);
    for (const int source : sources) sources_[source].layer.paintTrace(frame, colourOf(source), intensity);
}

Frame DisplayController::compose() {
    Frame frame(FramePixels);
    if (!get(PagesEnable)) return frame;
    paintTraces(frame);
    for (int page = ShownPages - 1; page >= 0; --page) {
        std::array<std::uint32_t, ColourKeysPerPage> keys{};
        for (int key = 0; key < ColourKeysPerPage; ++key) keys[key] = get(ColourKey[page * ColourKeysPerPage + key]);
        const std::span<const std::uint8_t> bytes = board_.map(get(PageAddress[page]) & ~1u, PageBytes);
        OverlayPage(frame, {reinterpret_cast<const GrPixel*>(bytes.data()), bytes.size() / sizeof(GrPixel)}, keys);
    }
    return frame;
}

}  // namespace sim
