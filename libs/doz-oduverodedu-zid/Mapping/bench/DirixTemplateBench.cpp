// The S8 default template: building one, and loading a file of 32 of them beside the XML library parsing the same
// bytes and 32 templates built in the same run. Goal: the load (parse and read into the templates) within 1.3x of
// the parse plus the build; the counters give the times per load and the ratios.
//
//   S8Template_Build        one default S8 template, made and dropped
//   S8Templates_LoadVsParse bytes -> XML tree (parse_ms), 32 default templates made and dropped (build_ms) and
//                           bytes -> 32 templates as template files are read (load_ms), in turns
//   S8Templates_WriteVsPrint XML tree -> bytes (print_ms) and 32 templates -> bytes as the file is printed (write_ms)

#include "AllocationCounter.h"
#include "BenchProgramData.h"
#include "StepTotals.h"

#include "OV/QHL2/SpindraDirix.h"
#include "OV/QHL2/TemplateListXml.h"
#include "OV/QHL2/XmlOutput.h"
#include "xml/TemplateDocument.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace OV::QHL2;
using namespace OV::QHL2::Spindra;

constexpr size_t kTemplates = 32;

// The file text of a handler with 32 default S8 templates.
const std::string& s8File() {
    static const std::string text = [] {
        DirixS8::MapHandler handler;
        for (size_t t = 1; t < kTemplates; ++t)
            handler.addTemplate("Template " + std::to_string(t + 1), false);
        pugi::xml_document document;
        pugi::xml_node root = document.append_child(kTemplateRootElement);
        root.append_attribute("version").set_value(kTemplateFormatVersion);
        writeTemplatesXml(handler, root);
        std::ostringstream out;
        document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
        return out.str();
    }();
    return text;
}

void S8Template_Build(benchmark::State& state) {
    Bench::benchProgramData();
    for (auto _ : state) {
        DirixS8::Map map;
        benchmark::DoNotOptimize(map.assignmentCount());
    }
}

// The steps of S8Templates_LoadVsParse, each a function of its own, so that an instruction profile tells them apart.
[[gnu::noinline]] void s8ParseOnce(const std::string& bytes) {
    pugi::xml_document document;
    benchmark::DoNotOptimize(document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full));
}

[[gnu::noinline]] void s8BuildOnce() {
    std::vector<std::unique_ptr<DirixS8::Map>> templates;
    for (size_t t = 0; t < kTemplates; ++t)
        templates.push_back(std::make_unique<DirixS8::Map>());
    benchmark::DoNotOptimize(templates.data());
}

// As the template file is read: parsed by the reader's own parser (the XML library's for texts it does not take).
[[gnu::noinline]] void s8LoadOnce(const std::string& bytes, MapHandler& handler) {
    TemplateDocument document;
    document.parse(bytes);
    benchmark::DoNotOptimize(readTemplateDocument(handler, document, false));
}

void S8Templates_LoadVsParse(benchmark::State& state) {
    Bench::benchProgramData();
    const std::string& bytes = s8File();
    DirixS8::MapHandler handler;
    {
        // The handler holds the 32 templates that each load replaces, from the first load on.
        pugi::xml_document document;
        document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full);
        readTemplatesXml(handler, document.document_element(), false);
    }
    Bench::StepTotals parse, build, load;
    for (auto _ : state) {
        parse.run([&] { s8ParseOnce(bytes); });
        build.run([&] { s8BuildOnce(); });
        load.run([&] { s8LoadOnce(bytes, handler); });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["parse_ms"] = parse.ms(n);
    state.counters["build_ms"] = build.ms(n);
    state.counters["load_ms"] = load.ms(n);
    state.counters["load_per_parse"] = load.ms(n) / parse.ms(n);
    state.counters["load_per_parse_build"] = load.ms(n) / (parse.ms(n) + build.ms(n));
    state.counters["file_kB"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["parse_allocs"] = parse.allocations(n);
    state.counters["build_allocs"] = build.allocations(n);
    state.counters["load_allocs"] = load.allocations(n);
    state.counters["templates"] = static_cast<double>(handler.getTemplateCount());
}

class NullSink : public XmlTextSink, public pugi::xml_writer {
public:
    void write(std::string_view bytes) override { written += bytes.size(); }
    void write(const void*, size_t size) override { written += size; }
    size_t written = 0;
};

void S8Templates_WriteVsPrint(benchmark::State& state) {
    Bench::benchProgramData();
    const std::string& bytes = s8File();
    pugi::xml_document document;
    document.load_buffer(bytes.data(), bytes.size(), pugi::parse_full);
    DirixS8::MapHandler handler;
    for (size_t t = 1; t < kTemplates; ++t)
        handler.addTemplate("Template " + std::to_string(t + 1), false);
    Bench::StepTotals print, write;
    for (auto _ : state) {
        print.run([&] {
            NullSink sink;
            document.save(sink, "  ", pugi::format_default, pugi::encoding_utf8);
            benchmark::DoNotOptimize(sink.written);
        });
        write.run([&] {
            NullSink sink;
            printTemplateFile(handler, sink, XmlTextOutput::kBlockBytes);
            benchmark::DoNotOptimize(sink.written);
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["print_ms"] = print.ms(n);
    state.counters["write_ms"] = write.ms(n);
    state.counters["write_per_print"] = write.ms(n) / print.ms(n);
    state.counters["write_allocs"] = write.allocations(n);
}

BENCHMARK(S8Template_Build)->Unit(benchmark::kMicrosecond);
BENCHMARK(S8Templates_LoadVsParse)->Unit(benchmark::kMillisecond);
BENCHMARK(S8Templates_WriteVsPrint)->Unit(benchmark::kMillisecond);

} // namespace
