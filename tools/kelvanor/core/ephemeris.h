#pragma once

// The planetary ephemeris: the binary DE405 file of Chebyshev coefficients, its data
// records read on demand into a round-robin cache, and the evaluation of positions,
// velocities, lunar librations and nutations at a Julian date or a UTC time.
//
// Bodies: 0 Mercury, 1 Venus, 2 Earth-Moon barycentre, 3 Mars, 4 Jupiter, 5 Saturn,
// 6 Uranus, 7 Neptune, 8 Pluto, 9 Moon (geocentric), 10 Sun; barycentric, equatorial
// J2000, in metres and metres per second. Librations and nutations in radians.
//
// Every evaluator returns 0, or -1 without touching its output arrays: no file open, a
// bad body, a header without granules for the quantity, a date outside the file, or a
// record that cannot be read.

#include <cstddef>
#include <cstdio>
#include <ctime>

#include "foundation/binio.h"  // fileLength: the file's length, for the record count

class Ephemeris {
public:
    static constexpr int kRecordDoubles = 1018;   // doubles per record of the file
    static constexpr int kRecordBytes = 8144;     // bytes per record of the file
    static constexpr int kSlotBytes = 8152;       // a record with its cache mark, as sizes count it
    static constexpr int kDefaultSlots = 256;     // cache slots of a first open
    static constexpr int kNumBodies = 11;         // Mercury to the Sun
    static constexpr int kDenum = 405;            // the only ephemeris number accepted

    Ephemeris();
    ~Ephemeris();
    Ephemeris(const Ephemeris&) = delete;
    Ephemeris& operator=(const Ephemeris&) = delete;

    // 0 opened, -1 failure (messages on standard error unless quiet).
    int reopen(const char* path, bool quiet);  // closes first
    int open(const char* path, bool quiet);    // keeps the cache size of a cache in place
    void close();

    int getPosition(int body, double jd, double pos[3]);
    int getPosition(int body, int year, int month, int day, int hour, int minute,
                    double second, double pos[3]);
    int getPosition(int body, std::time_t gmtTime, double pos[3]);
    int getPosition(int body, const std::tm& utc, double pos[3]);

    int getPosVel(int body, double jd, double pos[3], double vel[3]);
    int getPosVel(int body, int year, int month, int day, int hour, int minute,
                  double second, double pos[3], double vel[3]);
    int getPosVel(int body, std::time_t gmtTime, double pos[3], double vel[3]);
    int getPosVel(int body, const std::tm& utc, double pos[3], double vel[3]);

    int getLibration(double jd, double lib[3]);
    int getLibration(int year, int month, int day, int hour, int minute, double second,
                     double lib[3]);
    int getLibration(std::time_t gmtTime, double lib[3]);
    int getLibration(const std::tm& utc, double lib[3]);

    int getNutation(double jd, double nut[2]);
    int getNutation(int year, int month, int day, int hour, int minute, double second,
                    double nut[2]);
    int getNutation(std::time_t gmtTime, double nut[2]);
    int getNutation(const std::tm& utc, double nut[2]);

    // Gregorian calendar date to Julian date.
    static double julianDate(int year, int month, int day, int hour, int minute, double second);
    // Seconds since 1970 UTC to Julian date; 0.0 (with a message) for a negative time.
    static double julianDate(std::time_t gmtTime);
    // A broken-down UTC time (years since 1900, months from 0).
    static double julianDate(const std::tm& utc);

    int getCacheBytes() const;        // slots x kSlotBytes
    int setCacheBytes(int bytes);     // bytes / kSlotBytes slots, at least 2; new size or -1
    int getDataBytes() const;         // records x kSlotBytes, -1 without a file

private:
    // The header fields, converted, as the evaluators read them.
    struct Header {
        char ttl[3][84];       // title lines
        char cnam[400][6];     // names of the constants
        double ss[3];          // start and end Julian dates, record span in days
        int ncon;              // number of constants
        double au;             // astronomical unit in km
        double emrat;          // Earth-Moon mass ratio
        int ipt[12][3];        // bodies 0 to 10 and nutations: first coefficient, coefficients, granules
        int denum;             // ephemeris number
        int lpt[3];            // the same triple for the librations
    };
    struct Slot {
        double coef[kRecordDoubles];  // the record as read
        int record;                   // index of the record held, -1 when empty
    };

    bool headerLayoutValid() const;
    int initCache(int slots, bool quiet);
    bool readRecord(int index, Slot* slot, bool quiet);
    const double* findRecord(double jd);
    int evaluate(const int triple[3], int components, double jd, double* value, double* rate,
                 std::FILE* granuleStream);

    int opened;                                   // 1 after a successful open
    char fileName[256];                           // the path opened (at most 255 characters)
    std::FILE* fp;                                // the open file, or null
    unsigned char rawRecords[2][kRecordBytes];    // header and constant records, fields converted in place
    Header header;                                // copy of the converted header fields
    int recordBytes;                              // bytes per record of the file
    int numRecords;                               // whole data records in the file
    double firstStart;                            // start Julian date of data record 0
    double firstEnd;                              // end Julian date of data record 0
    double span;                                  // days per data record
    Slot** table;                                 // record index -> cache slot, null when not cached
    Slot* cache;                                  // numSlots slots
    int numSlots;                                 // slots in the cache
    int nextSlot;                                 // the next slot to fill (round robin)
    void* (*allocate)(std::size_t);               // allocator of the table and the cache
    void (*release)(void*);                       // its release
};
