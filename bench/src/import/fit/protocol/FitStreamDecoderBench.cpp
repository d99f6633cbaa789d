// The FIT protocol layer alone over the benchmark pair of real files (fit-large/sample.fit, a
// one-hour run, and large.fit, a 12-hour ultra with developer data), from memory, beside zlib's
// crc32 over the same bytes: a plain library pass that reads every byte, the floor of any decoder.
// Compare bytes_per_second of the two files: the cost per byte is the same.
#include "src/import/fit/protocol/FitStreamDecoder.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> readSample(const std::string& name)
{
    std::ifstream file(std::string(TARVIK_TESTDATA_DIR) + "/fit-large/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void decodeProtocol(benchmark::State& state, const std::string& name, std::size_t expectedMessages)
{
    const std::vector<std::uint8_t> data = readSample(name);
    fit::FitStreamDecoder decoder;
    std::size_t messages = 0;
    for (auto _ : state) {
        decoder.reset();
        decoder.setInput(data.data(), data.size(), true);
        messages = 0;
        std::uint64_t sum = 0;
        fit::FitAnswer answer;
        while ((answer = decoder.read()) == fit::FitAnswer::Message) {
            ++messages;
            sum += decoder.message().values[0];
        }
        benchmark::DoNotOptimize(sum);
        if (answer != fit::FitAnswer::EndOfFile || messages != expectedMessages)
            state.SkipWithError("the file did not decode whole");
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
    state.counters["messages"] = double(messages);
}

void crcReference(benchmark::State& state, const std::string& name)
{
    const std::vector<std::uint8_t> data = readSample(name);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0, data.data(), uInt(data.size())));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}

void BM_FitProtocol_Sample(benchmark::State& state) { decodeProtocol(state, "sample.fit", 4295); }
void BM_FitProtocol_Large(benchmark::State& state) { decodeProtocol(state, "large.fit", 42772); }
void BM_Reference_Crc32_Sample(benchmark::State& state) { crcReference(state, "sample.fit"); }
void BM_Reference_Crc32_Large(benchmark::State& state) { crcReference(state, "large.fit"); }

} // namespace

BENCHMARK(BM_FitProtocol_Sample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Crc32_Sample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitProtocol_Large)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reference_Crc32_Large)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
