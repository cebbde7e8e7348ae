// Field lists of a settings record.
#pragma once

// Puts the named fields of `record` back to those of a default-made record of its type; the others stay.
template <class Record, class... Fields>
void Fields_RestoreDefaults(Record& record, Fields Record::*... fields) {
    const Record defaults{};
    ((record.*fields = defaults.*fields), ...);
}
