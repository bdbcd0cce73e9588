// The program's name, version and usage texts.
#pragma once

namespace vx {

// As an inline constexpr variable this has one definition however many sources include the header.
// It is the name in mixed case; kUsageLine, kTryHelp and kHelpText spell the command "vorlix" out
// in their own literals, so a change here doesn't reach them.
inline constexpr const char* kProgramName = "Vorlix";
// Kept as text and not as a number, so both decimals stay when it is printed. It has no line end
// of its own, unlike the usage texts below, so whoever prints it on a line must add one. None of
// the help text repeats the number.
inline constexpr const char* kVersion = "1.00";

// The usage line, and what follows a faulty command line on standard error
// after "vorlix: <what is wrong>".
inline constexpr const char* kUsageLine =
    "Usage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] [/N=<netname>] [/Z]\n";
// This ends with its own line end, so nothing needs to be added after it. open_control_file has
// the same sentence written out in its abort message, so a new wording has to be made in both
// places. In the same way the first line of kHelpText repeats kUsageLine: a switch added to one
// must be added to the other. kHelpText is a single string joined from adjacent literals, so each
// piece needs its own \n, or two lines of the help run together.
inline constexpr const char* kTryHelp = "Try 'vorlix --help' for more information.\n";

// What --help prints.
inline constexpr const char* kHelpText =
    "Usage: vorlix [<config file>] [/P | /T] [/M[=<nodelist>]] [/N=<netname>] [/Z]\n"
    "       vorlix --check [--config FILE] [--set 'STATEMENT ...']... [--kind LEVEL]\n"
    "                      [--base FILE] [--format text|gcc|json] [--name NAME] FILE... | -\n"
    "       vorlix --help | -h | --version\n"
    "\n"
    "Makes this week's issue of the nodelist segment as the control file says\n"
    "(default VORLIX.CTL; \".CTL\" is added to a name without extension).\n"
    "A switch is \"/\" or \"-\" and a word, which may be cut to its first letter,\n"
    "or its long form after \"--\". Any other argument names the control file\n"
    "(/srv/nodelist/net.ctl, ./net.ctl); \"--\" ends the switches.\n"
    "  /P, /PROCESS, --process   make the list now, whatever the PROCESS day\n"
    "  /T, /TEST, --test         checking run: check received updates, make no list\n"
    "  /M, /MERGE[=LIST], --merge[=LIST]\n"
    "                            merge the segment into the distribution list LIST\n"
    "                            (default NODELIST)\n"
    "  /N, /NAME=NAME, --netname=NAME\n"
    "                            network name for the header of a composite list\n"
    "  /Z, /ZONE, --zone         write region entries as zone entries\n"
    "  --check FILE...           check segment files as a run checks submissions;\n"
    "                            writes nothing (ZIP and ARC archives are unpacked,\n"
    "                            - is standard input)\n"
    "  --config FILE             with --check: the list policies and FILES table\n"
    "                            of a control file\n"
    "  --set 'STATEMENT'         with --check: a control-file statement whose\n"
    "                            policy applies\n"
    "  --kind LEVEL              with --check: the level of the files (default:\n"
    "                            the FILES table, else their first line)\n"
    "  --base FILE               with --check: the issue a difference file\n"
    "                            applies to\n"
    "  --format FORMAT           with --check: text (default), gcc\n"
    "                            (FILE:LINE:COLUMN) or json\n"
    "  --name NAME               with --check: the file name of what - reads\n"
    "  -h, --help                show this text\n"
    "  --version                 show the version\n"
    "\n"
    "File echoes (control-file statements, with OUTBOUND):\n"
    "  HATCH LIST AREA           hatch the published list (its archive) into AREA\n"
    "  HATCH DIFF AREA           hatch the difference file (its archive) into AREA\n"
    "  HATCHTO ADDRESS PASSWORD [CRASH|HOLD]\n"
    "                            the file-echo hub that gets each file with a TIC\n"
    "\n"
    "Exit status of a run: 0 all accepted, 1 entries refused, 2 a file rejected,\n"
    "3 to 5 the same when no list was made; 253 archiver failure, 254 a file could\n"
    "not be opened or written, 255 usage or control-file error.\n"
    "--check: 0 clean, 1 entries would be refused, 2 a file would be rejected whole,\n"
    "254 a file could not be read, 255 usage or control-file error.\n"
    "\n"
    "Manual: man vorlix (switches, files, exit statuses), man vorlix.ctl (statements).\n";

}  // namespace vx
