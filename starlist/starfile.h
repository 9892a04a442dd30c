#pragma once

#include "starlist/starobj.h"

class StarList;

// The steps by which readStarFiles builds the table: each record is written once, behind room
// for the table's records, and moved into its place once when the file was not in order.

// Reads a catalogue like readStarObj, into a new array (from the list's allocFn) that has
// headRoom unused records in front of the file's *count records. *sorted tells whether the file
// was in order of distance already. withDerived also sets what the table derives from each record
// and nothing else: relAbsMag (from the logarithm the reader takes anyway), velM, and relLum when
// the reference is the fixed refLum; the record is in the cache then, not on a later pass. Null on
// any failure, after the same messages.
// withPositions (for a table of no catalogue record yet, whose records will not be compared by
// distance again) also moves the records of a file in order to their current positions, as
// updateReadStarPositions would; a file found out of order keeps the positions as read.
StarObj* readStarRecords(StarList& list, const char* file, int headRoom, bool withDerived, int* count,
                         bool* sorted, bool quiet, bool withPositions = false);

// velM of one record, as computeStarVelocities sets it.
void setStarVelocityM(StarObj& s, const double lsr[3]);

// updateStarPositions for a table whose records (the Sun apart) have their pos still as the
// reader left it: the normalised catalogue position is taken from there instead of again.
void updateReadStarPositions(StarList& list);
// The same for one such record, dt years after the catalogue's epoch.
void moveReadStarPosition(StarList& list, StarObj& s, double dt);

// Sorts n records in place by increasing pos.p; equal distances keep their order, and a NaN
// distance counts as the farthest. Scratch comes from the list's allocFn; a failed allocation
// ends the process with the message of sortStarObj.
void sortStarRecords(StarList& list, StarObj* records, int n);

// Merges the list's sorted table into recs, which holds the table's numStars records of room in
// front of n sorted records, like mergeStarObj; the old table is released and recs takes its place.
void mergeStarRecordsInto(StarList& list, StarObj* recs, int n);
