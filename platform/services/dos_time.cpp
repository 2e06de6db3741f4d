/*
 * Fills the caller's record with local date and time from a single clock reading, so the
 * hundredths belong to the same instant as the seconds.
 */
#include <time.h>

#include "platform/dos.h"

APIRET DosGetDateTime(DATETIME* dateTime) {
  if (dateTime == nullptr) return ERROR_INVALID_PARAMETER;
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local {};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return ERROR_INVALID_PARAMETER;
  dateTime->hours = static_cast<UCHAR>(local.tm_hour);
  dateTime->minutes = static_cast<UCHAR>(local.tm_min);
  dateTime->seconds = static_cast<UCHAR>(local.tm_sec);
  // Whole hundredths, rounded down to 0 to 99: 987,654,321 ns gives 98.
  dateTime->hundredths = static_cast<UCHAR>(now.tv_nsec / 10'000'000);
  dateTime->day = static_cast<UCHAR>(local.tm_mday);
  // struct tm counts months from 0 and years from 1900, so March 2024 arrives as 2 and 124.
  dateTime->month = static_cast<UCHAR>(local.tm_mon + 1);
  dateTime->year = static_cast<USHORT>(local.tm_year + 1900);
  // tm_gmtoff is seconds east of UTC; the record counts minutes west.
  dateTime->timezone = static_cast<SHORT>(-local.tm_gmtoff / 60);
  dateTime->weekday = static_cast<UCHAR>(local.tm_wday);
  return NO_ERROR;
}
