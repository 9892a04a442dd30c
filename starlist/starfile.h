#pragma once

#include "starlist/starobj.h"

class StarList;

// The steps by which readStarFiles builds the table: each record is written once, behind room
// for the table's records, and moved into its place once when the file was not in order.

// Reads a catalogue like readStarObj, into a new array (from the list's allocFn) that has
// headRoom unused records in front of the file's *count records. *sorted tells whether the file
// was in order of distance already. withRelAbsMag also sets each record's relAbsMag, as the table
// has it, from the logarithm the reader takes anyway. Null on any failure, after the same
// messages.
StarObj* readStarRecords(StarList& list, const char* file, int headRoom, bool withRelAbsMag, int* count,
                         bool* sorted, bool quiet);

// Sorts n records in place by increasing pos.p; equal distances keep their order, and a NaN
// distance counts as the farthest. Scratch comes from the list's allocFn; a failed allocation
// ends the process with the message of sortStarObj.
void sortStarRecords(StarList& list, StarObj* records, int n);

// Merges the list's sorted table into recs, which holds the table's numStars records of room in
// front of n sorted records, like mergeStarObj; the old table is released and recs takes its place.
void mergeStarRecordsInto(StarList& list, StarObj* recs, int n);
