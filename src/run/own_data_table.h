// The submission table behind own data too large to hold, whose end was
// guessed from the control file's last bytes so that the data is read only
// once, by its processing: checked before the run changes anything, and
// settled once the processing has found where the data really ends.
#pragma once

namespace vx {
struct Run;
class OwnDataStream;

// Checks the submission table as check_submission_table does. A table
// behind a guessed end with a faulty line is first found exactly, the data
// read through for its end, so that the run ends on the line and place
// that the data's real end gives.
void check_table_before_data(Run& run);

// Once the processing has read the data: the table's lines numbered from
// the line that ended it; where that is not the guessed end, the table is
// read again from behind the real end (checked as above; a faulty line
// ends the run here).
void settle_table_behind_data(Run& run, OwnDataStream& data);

}  // namespace vx
