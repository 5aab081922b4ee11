/*
 * Turns the frames Tarvik publishes into text. takeFrameOptions strips the frame options out of an
 * argument list. formatFrame renders one frame as CSV or as name=value lines, and runFrameCommand
 * reads options.count frames through a PublishedFrameReader and writes each one, either to
 * standard output or through writeFileSafely to a file. Volts and seconds get just as many
 * decimals as their step needs, found by exactDecimals. Header lines are written only for frame
 * number 1, so frames must be numbered from 1.
 */
#include "FrameCommand.h"

#include "base/Numbers.h"
#include "base/SafeFile.h"
#include "scope/ScopeRemoteControl.h"

#include <QIODevice>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace tarvik::remote {

namespace {

// The fewest decimals (at most 9) that write every multiple of numerator / denominator
// exactly: 1/25000 s takes 5, 16000 mV / 256 levels = 0.0625 V takes 4.
int exactDecimals(std::int64_t numerator, std::int64_t denominator) {
    numerator = std::llabs(numerator);
    denominator = std::llabs(denominator);
    // A zero denominator gives 0 decimals instead of a division by zero in the loop.
    if (denominator == 0) return 0;
    int decimals = 0;
    // The numerator is multiplied by 10 until the denominator divides it. For 1/25000 the values
    // 1, 10, 100, 1000 and 10000 fail and 100000 divides, giving 5. A step such as 1/3 never
    // divides and stops at 9 decimals.
    for (std::int64_t scaled = numerator; decimals < 9 && scaled % denominator != 0; ++decimals) scaled *= 10;
    return decimals;
}

std::string fixed(double value, int decimals) {
    return formatFixed(value, decimals).toStdString();
}

std::string scales(const PublishedFrame& f, const char* separator) {
    return "sample_rate=" + std::to_string(f.sampleRate()) + separator +
           "ch1_full_scale_mv=" + std::to_string(f.fullScaleMillivolts(0)) + separator +
           "ch1_zero_level=" + std::to_string(f.zeroLevel(0)) + separator +
           "ch2_full_scale_mv=" + std::to_string(f.fullScaleMillivolts(1)) + separator +
           "ch2_zero_level=" + std::to_string(f.zeroLevel(1));
}

// One channel's sample in volts or as its code.
struct Cell {
    const PublishedFrame& f;
    bool raw;
    int decimals[2];
    Cell(const PublishedFrame& frame, bool codes) : f(frame), raw(codes) {
        // The decimals are worked out once per channel for the frame; 256000 combines the 256
        // codes with 1000 mV per volt.
        for (int ch = 0; ch < 2; ++ch) decimals[ch] = exactDecimals(f.fullScaleMillivolts(ch), 256000);
    }
    std::string operator()(int ch, int i) const {
        return raw ? std::to_string(f.sample(ch, i)) : fixed(f.volts(ch, i), decimals[ch]);
    }
};

std::string csv(const PublishedFrame& f, const FrameOptions& o, int number) {
    // With --count, each row starts with the frame number.
    const std::string prefix = o.counted ? std::to_string(number) + "," : std::string();
    const Cell cell(f, o.raw);
    std::string text;
    // In raw mode every frame gets its own '#' line with the scales, while the column header comes
    // only with frame 1.
    if (o.raw) {
        text += "# " + (o.counted ? "frame=" + std::to_string(number) + " " : std::string()) +
                scales(f, " ") + "\n";
        if (number == 1) text += o.counted ? "frame,sample,ch1,ch2\n" : "sample,ch1,ch2\n";
    } else if (number == 1) {
        text += o.counted ? "frame,time_s,ch1_v,ch2_v\n" : "time_s,ch1_v,ch2_v\n";
    }
    // A sample rate of 0 is only let through in raw mode; exactDecimals then gives 0, and raw rows
    // print the sample index instead of a time.
    const int timeDecimals = exactDecimals(1, f.sampleRate());
    for (int i = 0; i < kSamples; ++i) {
        text += prefix + (o.raw ? std::to_string(i) : fixed(f.seconds(i), timeDecimals));
        text += "," + cell(0, i) + "," + cell(1, i) + "\n";
    }
    return text;
}

std::string lines(const PublishedFrame& f, const FrameOptions& o, int number) {
    const Cell cell(f, o.raw);
    // The frame= line appears only with --count.
    std::string text = o.counted ? "frame=" + std::to_string(number) + "\n" : std::string();
    text += scales(f, "\n") + "\n";
    for (int ch = 0; ch < 2; ++ch) {
        text += std::string(ch == 0 ? "ch1" : "ch2") + (o.raw ? "=" : "_v=");
        // Each channel's samples stay on a single line, separated by single spaces.
        for (int i = 0; i < kSamples; ++i) text += (i ? " " : "") + cell(ch, i);
        text += "\n";
    }
    return text;
}

} // namespace

std::string takeFrameOptions(QStringList& args, FrameOptions& options) {
    // A recognised option is removed in place and i is not advanced, so the next argument moves
    // into position i. Any other argument is stepped over and left for the caller.
    for (int i = 0; i < args.size();) {
        const QString& a = args[i];
        const bool withValue = a == QLatin1String("--count") || a == QLatin1String("--output");
        // This check comes before the branches so that args[i + 1] exists. The next argument is
        // taken as the value even when it starts with "--".
        if (withValue && i + 1 >= args.size()) return a.toStdString() + " needs a value";
        if (a == QLatin1String("--csv")) {
            options.csv = true;
        } else if (a == QLatin1String("--raw")) {
            options.raw = true;
        } else if (a == QLatin1String("--count")) {
            bool ok = false;
            options.count = args[i + 1].trimmed().toInt(&ok);
            if (!ok || options.count < 1)
                return "--count takes a number of frames from 1 up, not \"" + args[i + 1].toStdString() +
                       "\"";
            // counted is set only by --count, so "--count 1" still numbers its single frame.
            options.counted = true;
        } else if (a == QLatin1String("--output")) {
            options.output = args[i + 1];
            if (options.output.isEmpty()) return "--output needs a file name";
        } else {
            ++i;
            continue;
        }
        // given lets the caller reject these options for every verb other than frame.
        options.given = true;
        args.remove(i, withValue ? 2 : 1);
    }
    return {};
}

std::string formatFrame(const PublishedFrame& frame, const FrameOptions& options, int number) {
    return options.csv ? csv(frame, options, number) : lines(frame, options, number);
}

FrameResult runFrameCommand(SharedMemoryBlock& dso, const FrameOptions& options, int timeoutMs) {
    PublishedFrameReader reader(dso);
    FrameResult result;
    // Takes the frames one by one and hands their text to `write`; false when one did not come
    // or could not be written.
    auto takeFrames = [&](const std::function<bool(const std::string&)>& write) {
        for (int n = 1; n <= options.count; ++n) {
            const auto frame = reader.next(timeoutMs);
            if (!frame) {
                result = {1, "no frame within " + std::to_string(timeoutMs) +
                                 " ms: is the oscilloscope running? (tarvik-remote run)"};
                return false;
            }
            // Volts mode needs the sample rate for the time column; raw mode prints indices and
            // skips this check.
            if (!options.raw && frame->sampleRate() <= 0) {
                result = {1, "the published frame has no sample rate (" +
                                 std::to_string(frame->sampleRate()) + ")"};
                return false;
            }
            if (!write(formatFrame(*frame, options, n))) return false;
        }
        return true;
    };
    if (options.output.isEmpty()) {
        // Each frame is flushed as soon as it is written, so a reader of a pipe sees it before the
        // next frame arrives.
        if (takeFrames([](const std::string& text) {
                return std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
            }))
            return {};
        // A nonzero exit code here means a frame failed; otherwise the output itself failed.
        return result.exitCode ? result : FrameResult{1, "cannot write the frame to standard output"};
    }
    // The file is replaced only once every frame is in and on the disk.
    const FileWriteResult written = writeFileSafely(options.output, [&](QIODevice& file, QString*) {
        // A short write makes the callback false, and writeFileSafely then does not replace the
        // file.
        return takeFrames([&](const std::string& text) {
            return file.write(text.data(), static_cast<qint64>(text.size())) ==
                   static_cast<qint64>(text.size());
        });
    });
    if (written) return {};
    const std::string path = options.output.toStdString();
    // A frame failure keeps its own message and adds that the file was left untouched.
    if (result.exitCode) return {result.exitCode, result.message + "; " + path + " not written"};
    return {1, "cannot write " + path + ": " + written.reason.toStdString()};
}

} // namespace tarvik::remote
