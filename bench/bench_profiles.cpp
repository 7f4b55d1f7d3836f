// SPDX-FileCopyrightText: 2026 Tivrane developers
// SPDX-License-Identifier: MIT

// What opening a colour profile and building its conversion costs, for
// profiles that cost far more than their bytes and for the costliest ones
// within the bounds: each in a process of its own, timed, the most heap
// memory it held counted by this program's own malloc (the kernel's RSS
// figures lag by megabytes), stopped past a time limit and kept to an
// address space limit so that the machine stays usable. Usage:
// bench_profiles [NAME], to run the shapes whose name holds NAME; or
// bench_profiles --files FOLDER, to decode each file there so (a fuzzer's
// corpus, say) and name the costliest. Prints figures, asserts nothing.

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cerrno>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "services/bmp/decoder.h"
#include "tests/support/bmp_writer.h"
#include "tests/support/encoded.h"
#include "tests/support/png_chunks.h"
#include "tests/support/profiles.h"
#include "tests/support/raw_profiles.h"

// Every allocation of the process, Little CMS's among them, counted by
// its usable size into counters a measured child shares with its parent.
struct HeapCount {
    long long held = 0;
    long long most = 0;
};
HeapCount ownCount;
HeapCount* heapCount = &ownCount;

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);

static void* Counted(void* block)
{
    if (block) {
        heapCount->held += static_cast<long long>(malloc_usable_size(block));
        heapCount->most = std::max(heapCount->most, heapCount->held);
    }
    return block;
}

void* malloc(size_t size)
{
    return Counted(__libc_malloc(size));
}
void* calloc(size_t count, size_t size)
{
    return Counted(__libc_calloc(count, size));
}
void free(void* block)
{
    if (block)
        heapCount->held -= static_cast<long long>(malloc_usable_size(block));
    __libc_free(block);
}
void* realloc(void* block, size_t size)
{
    const long long before = block ? static_cast<long long>(malloc_usable_size(block)) : 0;
    void* moved = __libc_realloc(block, size);
    if (moved || size == 0)
        heapCount->held -= before;
    return Counted(moved);
}
void* memalign(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return Counted(__libc_memalign(alignment, size));
}
int posix_memalign(void** block, size_t alignment, size_t size)
{
    *block = Counted(__libc_memalign(alignment, size));
    return *block ? 0 : ENOMEM;
}
}

namespace {

constexpr int kSeconds = 30;                          // a shape's time limit
constexpr rlim_t kAddressSpaceBytes = 3ull << 30;     // a shape's memory limit
constexpr int kSide = 16;

QImage Pixels()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, qRgb(x * 16, y * 16, (x * y) % 256));
    return image;
}

QByteArray Frame(const QByteArray& profile)
{
    const QImage image = Pixels();
    const BmpLayout layout = bmp_writer::Layout(124, 24);
    std::vector<std::uint64_t> values;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            values.push_back(image.pixel(x, y) & 0xffffff);
    const QByteArray file = bmp_writer::File(layout, kSide, kSide, bmp_writer::Rows(layout, kSide, kSide, values));
    return profile.isEmpty() ? file : bmp_writer::WithProfile(file, profile);
}

QByteArray PngFrame(const QImage& image, const QByteArray& profile)
{
    return bmp_writer::File(bmp_writer::Layout(40, 0, 5), image.width(), image.height(),
                            png_chunks::WithChunks(encoded::Stream(image, "PNG"), png_chunks::Iccp(profile)));
}

void Decode(const QByteArray& file, const bmp::Target& target)
{
    bmp::Decode(reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size()), target);
}

QByteArray Xyz(double x, double y, double z)
{
    QByteArray tag("XYZ ");
    raw_profiles::Big(tag, 0, 4);
    for (const double value : {x, y, z})
        raw_profiles::Big(tag, static_cast<std::uint32_t>(static_cast<std::int32_t>(value * 65536)), 4);
    return tag;
}

// A matrix profile whose curves of the most entries rise at once and stay
// flat: inverting one looks through every entry for each point.
QByteArray SlowestCurves(int entries)
{
    QByteArray curve("curv");
    raw_profiles::Big(curve, 0, 4);
    raw_profiles::Big(curve, static_cast<std::uint64_t>(entries), 4);
    raw_profiles::Big(curve, 0, 2);
    for (int i = 1; i < entries; ++i)
        raw_profiles::Big(curve, 65535, 2);
    return raw_profiles::Profile("RGB ", {{"wtpt", Xyz(0.9642, 1.0, 0.8249)},
                                          {"rXYZ", Xyz(0.4361, 0.2225, 0.0139)},
                                          {"gXYZ", Xyz(0.3851, 0.7169, 0.0971)},
                                          {"bXYZ", Xyz(0.1431, 0.0606, 0.7141)},
                                          {"rTRC", curve},
                                          {"gTRC", curve},
                                          {"bTRC", curve}});
}

struct Shape {
    const char* name;
    std::function<void()> work;
};

// The first frame in a profile, its conversion made for it; or the
// screen's profile made a target and a plain frame shown in it.
Shape InFrame(const char* name, QByteArray profile)
{
    return {name, [file = Frame(profile)] { Decode(file, bmp::Target()); }};
}

Shape OnScreen(const char* name, QByteArray profile)
{
    return {name, [profile, file = Frame({})] { Decode(file, bmp::Target(profile)); }};
}

struct Result {
    double ms = -1; // negative where it was stopped
    double peakMb = 0;
};

Result Measure(const Shape& shape)
{
    auto* shared = static_cast<HeapCount*>(
        mmap(nullptr, sizeof(HeapCount), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    auto* elapsed = static_cast<double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED || elapsed == MAP_FAILED)
        return {};
    *elapsed = -1;
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
        setrlimit(RLIMIT_AS, &limit);
        heapCount = shared; // from here on, all it takes counts from 0
        const auto begun = std::chrono::steady_clock::now();
        shape.work();
        *elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
        std::fflush(stdout);
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Result result{*elapsed, double(shared->most) / (1 << 20)};
    munmap(shared, sizeof(HeapCount));
    munmap(elapsed, sizeof(double));
    return result;
}

} // namespace

// Each file decoded as the first frame of a run; the slowest few, and the
// most heap any of them took.
int CostliestFiles(const QString& folder)
{
    struct Cost {
        QString name;
        Result result;
    };
    std::vector<Cost> costs;
    // What the readers say of broken streams is no figure.
    if (!std::freopen("/dev/null", "w", stderr))
        return 1;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(entry.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // A refusal is timed as a picture is.
        costs.push_back({entry.fileName(), Measure({"", [&bytes] {
                             try {
                                 Decode(bytes, bmp::Target());
                             } catch (const std::exception&) {
                             }
                         }})});
    }
    const auto ms = [](const Result& result) { return result.ms < 0 ? 1000.0 * kSeconds : result.ms; };
    std::sort(costs.begin(), costs.end(), [&](const Cost& a, const Cost& b) { return ms(a.result) > ms(b.result); });
    std::printf("%-42s %12s %10s\n", "file (slowest five)", "decode ms", "peak MB");
    for (std::size_t i = 0; i < costs.size() && i < 5; ++i)
        std::printf("%-42s %12.1f %10.1f\n", qPrintable(costs[i].name.left(42)), ms(costs[i].result),
                    costs[i].result.peakMb);
    double mostMb = 0;
    for (const Cost& cost : costs)
        mostMb = std::max(mostMb, cost.result.peakMb);
    std::printf("%-42s %12zu %10.1f\n", "files, most heap", costs.size(), mostMb);
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc == 3 && std::string(argv[1]) == "--files")
        return CostliestFiles(QString::fromLocal8Bit(argv[2]));
    const std::string only = argc > 1 ? argv[1] : "";
    constexpr auto kToScreen = raw_profiles::Way::ToScreen;
    QImage gray16 = Pixels().convertToFormat(QImage::Format_Grayscale16);
    std::vector<QByteArray> ownProfiles;
    for (int frame = 0; frame < 40; ++frame)
        ownProfiles.push_back(Frame(profiles::LookupTables(2.1, 0.01 * frame, 0.05, false, 21)));
    const std::vector<Shape> shapes = {
        // Far more than their bytes.
        InFrame("frame: a grid listed 500,000 times", raw_profiles::SharedGrid(500000)),
        {"frame: the same in a PNG's iCCP",
         [file = PngFrame(Pixels(), raw_profiles::SharedGrid(500000))] { Decode(file, bmp::Target()); }},
        InFrame("frame: grid without data, lut16", raw_profiles::GridWithoutData("mft2")),
        InFrame("frame: grid without data, mAB", raw_profiles::GridWithoutData("mAB ")),
        InFrame("frame: grid without data, float", raw_profiles::GridWithoutData("mpet")),
        InFrame("frame: 16,000 stages", raw_profiles::ManyStages(16000)),
        {"frame: 16-bit gray PNG, 10,000 stages",
         [file = PngFrame(gray16, raw_profiles::ManyStages(10000, true))] { Decode(file, bmp::Target()); }},
        OnScreen("screen: a grid listed 500,000 times", raw_profiles::SharedGrid(500000, kToScreen)),
        OnScreen("screen: grid without data, lut16", raw_profiles::GridWithoutData("mft2", kToScreen)),
        OnScreen("screen: grid without data, mBA", raw_profiles::GridWithoutData("mAB ", kToScreen)),
        OnScreen("screen: grid without data, float", raw_profiles::GridWithoutData("mpet", kToScreen)),
        OnScreen("screen: 16,000 stages", raw_profiles::ManyStages(16000, false, kToScreen)),
        // The costliest within the bounds.
        InFrame("frame: a 3.9 MiB float grid",
                raw_profiles::Profile("RGB ", {{"D2B0", raw_profiles::MultiProcess(3, raw_profiles::GridElement(3, 3, 70), 1)}})),
        InFrame("frame: 6 stages", raw_profiles::ManyStages(6)),
        {"frame: 16-bit gray PNG, 6 stages",
         [file = PngFrame(gray16, raw_profiles::ManyStages(6, true))] { Decode(file, bmp::Target()); }},
        InFrame("frame: a grid of 5 inputs", raw_profiles::Profile("RGB ", {{"D2B0",
                raw_profiles::MultiProcess(3, raw_profiles::GridElement(5, 3, 12), 1)}})),
        InFrame("frame: 255 curve segments",
                raw_profiles::Profile("RGB ", {{"D2B0", raw_profiles::MultiProcess(3, raw_profiles::CurvesElement(3, 85), 1)}})),
        InFrame("frame: lookup tables, 17 points", profiles::LookupTables(2.1, 0.2, 0.05)),
        InFrame("frame: lookup tables, 33 points", profiles::LookupTables(2.1, 0.2, 0.05, false, 33)),
        InFrame("frame: matrix", profiles::WideGamut()),
        OnScreen("screen: curves of 1,024 entries", SlowestCurves(1024)),
        OnScreen("screen: curves of 4,096 entries", SlowestCurves(4096)),
        // Its float table is taken before the 16-bit one, which the
        // profile needs as well to be taken for the screen.
        OnScreen("screen: 6 stages", raw_profiles::Profile("RGB ", {{"B2D0", raw_profiles::MultiProcess(
                                                                                  3, raw_profiles::CurvesElement(3), 6)},
                                                                         {"B2A0", raw_profiles::Lut16(2, 3)}})),
        // A tick once every frame has been shown: its conversion kept.
        {"40 frames' own profiles, twice",
         [&ownProfiles] {
             const bmp::Target target;
             for (const QByteArray& file : ownProfiles)
                 Decode(file, target);
             const auto begun = std::chrono::steady_clock::now();
             for (const QByteArray& file : ownProfiles)
                 Decode(file, target);
             const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
             std::printf("  (second round: %.2f ms a frame)\n", ms / double(ownProfiles.size()));
         }},
    };

    std::printf("%-42s %12s %10s\n", "profile", "open+build ms", "peak MB");
    double worstMs = 0, worstMb = 0;
    for (const Shape& shape : shapes) {
        if (!only.empty() && std::string(shape.name).find(only) == std::string::npos)
            continue;
        std::fflush(stdout);
        const Result result = Measure(shape);
        if (result.ms < 0)
            std::printf("%-42s %12s %10.1f\n", shape.name, ("> " + std::to_string(kSeconds) + " s").c_str(), result.peakMb);
        else
            std::printf("%-42s %12.1f %10.1f\n", shape.name, result.ms, result.peakMb);
        worstMs = result.ms < 0 ? 1000.0 * kSeconds : std::max(worstMs, result.ms);
        worstMb = std::max(worstMb, result.peakMb);
    }
    std::printf("%-42s %12.1f %10.1f\n", "worst", worstMs, worstMb);
    return 0;
}
