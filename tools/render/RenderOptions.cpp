/*
 * Walks the argument list once, left to right, and fills a RenderOptions. An option that needs a
 * value consumes the argument after it, and what has no leading dash is collected as an input
 * file. The cases are settled after the loop, so the order of options on the command line does not
 * matter to them: help first, then the demo, then the normal render. The default output comes last
 * because it is derived from the input.
 */
#include "RenderOptions.h"
#include "RenderFailure.h"

namespace
{
// An absolute path comes through unchanged, as getChildFile ignores the folder for one.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

int parseBlockSize (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Digits only, so "-5", "+5" and "5.0" are refused, and at most six of them, so getIntValue
    // cannot overflow. Anything else becomes 0, which the range check below rejects with the same
    // message as a number that is too large, such as 65537.
    const bool isInteger = trimmed.isNotEmpty() && trimmed.length() <= 6 && trimmed.containsOnly ("0123456789");
    const auto value = isInteger ? trimmed.getIntValue() : 0;
    if (value < 1 || value > RenderOptions::maxBlockSize)
        throw RenderFailure ("block size '" + text.toStdString() + "' is not a whole number from 1 to "
                             + std::to_string (RenderOptions::maxBlockSize));
    return value;
}

std::pair<juce::String, juce::String> parseSetting (const juce::String& text)
{
    // The split is at the first equals sign, so "a=b=c" gives the id "a" and the value "b=c". The
    // test covers a missing sign (-1), an empty id (0) and an empty value (sign at the end).
    const auto equals = text.indexOfChar ('=');
    if (equals <= 0 || equals == text.length() - 1)
        throw RenderFailure ("--set expects id=value, got '" + text.toStdString() + "'");
    return { text.substring (0, equals).trim(), text.substring (equals + 1).trim() };
}

// "take.flac" becomes "take-deepline.flac" in the same folder; keeping the extension also keeps
// the file format.
juce::File defaultOutputFor (const juce::File& input)
{
    return input.getSiblingFile (input.getFileNameWithoutExtension() + "-deepline" + input.getFileExtension());
}
} // namespace

RenderOptions parseArguments (const juce::StringArray& args)
{
    RenderOptions options;
    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Advances the loop's own index, so the value is not parsed again as an argument. It is
        // taken whatever it looks like: "--preset --demo" asks for a preset named "--demo". Call
        // it once per option, and only for options that take a value.
        const auto value = [&]() -> juce::String
        {
            if (i + 1 >= args.size())
                throw RenderFailure ("option " + arg.toStdString() + " needs a value");
            return args[++i];
        };

        // The test for a leading dash has to follow the known names. It also means that an input
        // file whose name starts with a dash needs a path in front, such as "./-take.wav". A
        // repeated option replaces its earlier value, except --set, which accumulates in order.
        if (arg == "--help" || arg == "-h")       options.help = true;
        else if (arg == "--demo")                 options.demo = true;
        else if (arg == "--learn")                options.learn = true;
        else if (arg == "--block")                options.blockSize = parseBlockSize (value());
        else if (arg == "--set")                  options.settings.push_back (parseSetting (value()));
        else if (arg == "--state")                options.stateToLoad = fileFromArgument (value());
        else if (arg == "--preset")               options.preset = value();
        else if (arg == "--save-state")           options.stateToSave = fileFromArgument (value());
        else if (arg == "--key")                  options.key = fileFromArgument (value());
        else if (arg == "--out" || arg == "-o")   options.output = fileFromArgument (value());
        else if (arg.startsWith ("-"))
            throw RenderFailure ("unknown option " + arg.toStdString() + " (see --help)");
        else
            positional.add (arg);
    }

    // Returning here lets --help work without an input file, though a malformed option elsewhere
    // has already thrown in the loop.
    if (options.help)
        return options;

    if (options.demo)
    {
        if (! positional.isEmpty())
            throw RenderFailure ("--demo takes no input file");
        // An empty File means that --out was not given. The input stays empty for a demo.
        if (options.output == juce::File())
            options.output = fileFromArgument ("demo-out.wav");
        return options;
    }

    if (positional.size() != 1)
        throw RenderFailure (positional.isEmpty() ? "no input file given (see --help)"
                                                  : "more than one input file given");
    options.input = fileFromArgument (positional[0]);
    if (options.output == juce::File())
        options.output = defaultOutputFor (options.input);
    return options;
}

juce::String usageText()
{
    // The defaults and limits in this text are typed by hand: the block size repeats the constants
    // in RenderOptions, and the output names repeat those used above, so change both together.
    return "Usage: deepline-render INPUT [--out OUTPUT] [options]\n"
           "       deepline-render --demo [--out OUTPUT] [options]\n"
           "\n"
           "Renders a WAV, AIFF or FLAC file (mono or stereo) through Deepline, offline, at the\n"
           "file's sample rate. The output format follows OUTPUT's extension (.wav, .aif, .aiff,\n"
           ".flac; 24 bit); OUTPUT defaults to INPUT-deepline.EXT (demo-out.wav with --demo).\n"
           "\n"
           "  --set ID=VALUE      set a parameter, in its own units; a choice by index or text\n"
           "                      (repeatable, e.g. --set thr=-24 --set style=FET)\n"
           "  --state FILE        restore a saved state before the --set values\n"
           "  --preset NAME       choose a factory preset after the state, before the --set\n"
           "                      values (e.g. --preset \"Start Here\")\n"
           "  --save-state FILE   write the state after rendering\n"
           "  --key FILE          feed FILE (mono or stereo, at the input's sample rate) to the\n"
           "                      sidechain and key the compressor from it (sckey=External,\n"
           "                      unless a --set says otherwise); silence follows its end\n"
           "  --learn             listen to the first 5 s, apply the learned compressor\n"
           "                      settings, then render the whole file with them\n"
           "  --block N           block size, 1 to 65536 (default 512)\n"
           "  --demo              render the built-in 20 s bass line; it is also written as\n"
           "                      demo-in.wav next to OUTPUT\n"
           "  --help              this text\n"
           "\n"
           "Exit codes: 0 done, 2 bad input (one line on stderr; no output is written).\n";
}
