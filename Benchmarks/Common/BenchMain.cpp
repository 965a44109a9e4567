// The benchmarks' main: the run's table as the library prints it, and a status of 1 when a benchmark
// ended with an error, so that a run that measured nothing does not pass.
#include <benchmark/benchmark.h>

#include <memory>

namespace
{
    // Hands everything to the reporter the command line chose and notes the runs that failed.
    class ErrorNotingReporter : public benchmark::BenchmarkReporter
    {
    public:
        explicit ErrorNotingReporter(benchmark::BenchmarkReporter* shown) : m_Shown(shown) {}
        bool ReportContext(const Context& context) override { return m_Shown->ReportContext(context); }
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                m_Failed = m_Failed || run.error_occurred;
            m_Shown->ReportRuns(runs);
        }
        void Finalize() override { m_Shown->Finalize(); }
        bool Failed() const { return m_Failed; }

    private:
        std::unique_ptr<benchmark::BenchmarkReporter> m_Shown;
        bool m_Failed = false;
    };
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ErrorNotingReporter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}
