/*
 * Turns the panel's numbers into the text its labels and fields show, and reads numbers back out
 * of such text. The formatting functions only fill buffers, so a control shows the new text only
 * once it is given it or synchronised with it. Directions come from vecToRaDec as two angles and
 * speeds are vector lengths, so one velocity vector is the source of each group of texts.
 */
#include "tools/kelvanor/panel/panelformat.h"

#include "foundation/helpers.h"
#include "foundation/vec.h"
#include "tools/kelvanor/panel/panelstate.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

void formatVMagLabel()
{
    std::snprintf(vmagLabel, sizeof vmagLabel, "VMag [%.1f,%.1f]", vmagRange[0], vmagRange[1]);
}

void formatLogDistLabel()
{
    std::snprintf(logDistLabel, sizeof logDistLabel, "Log(Dist) [%.1f,%.1f]", logDistRange[0], logDistRange[1]);
}

void formatSpTypeLabel(int i)
{
    std::snprintf(spTypeLabels[i], kRangeLabelSize, "%s [%.1f,%.1f]", spectralClassNames[i], spTypeRange[i][0],
                  spTypeRange[i][1]);
}

void formatAverageLabels(char* velocityLine, char* countLine, int size)
{
    double l, b;
    vecToRaDec(averageVelocity, &l, &b);
    std::snprintf(velocityLine, size, "%.1fkm/s, lb(%.1f,%.1f)\n", length3(averageVelocity), l, b);
    std::snprintf(countLine, size, "%d/%d stars involved\n", averageCount, averageTotal);
}

void writeAverageFields()
{
    std::snprintf(aveVelXText, kPanelTextSize, "%.2f km/s", averageVelocity[0]);
    std::snprintf(aveVelYText, kPanelTextSize, "%.2f km/s", averageVelocity[1]);
    std::snprintf(aveVelZText, kPanelTextSize, "%.2f km/s", averageVelocity[2]);
}

void writeLsrFields()
{
    double l, b;
    vecToRaDec(lsrVelocity, &l, &b);
    std::snprintf(lsrLText, kPanelTextSize, "%.3f", l);
    std::snprintf(lsrBText, kPanelTextSize, "%.3f", b);
    std::snprintf(lsrSpeedText, kPanelTextSize, "%.3f km/s", length3(lsrVelocity));
}

double leadingNumber(const char* text)
{
    // Only a decimal number: strtod would also take "inf", "nan" and hexadecimal forms.
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // q looks past one sign while p keeps it for strtod: "-12.5 km/s" gives -12.5 and ".5" gives
    // 0.5, but "-", "." and an empty text give 0.
    const char* q = p + (*p == '+' || *p == '-');
    if (!std::isdigit(static_cast<unsigned char>(*q)) && !(*q == '.' && std::isdigit(static_cast<unsigned char>(q[1]))))
        return 0.0;
    // Without this test strtod would read "0x10" as 16.
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X'))
        return 0.0;
    return std::strtod(p, nullptr);
}
