#pragma once
// The program password: its store in our registry and the rules of the
// login loop and of the change-password dialog, without windows.
//
// The password is value "GXSet" under \SOFTWARE\Microsoft, written for the
// current user; on reading the local machine's is the fallback. The stored
// text has every byte raised by 8, as the settings file's text lines.
// Text is Windows-1250 bytes; messages are the Polish texts to show.
#include <functional>
#include <string>
#include <string_view>

inline constexpr const char* KluczHasla = "\\SOFTWARE\\Microsoft";
inline constexpr const char* WartoscHasla = "GXSet";
inline constexpr int MaksDlugoscHasla = 12;
inline constexpr int MinDlugoscNowegoHasla = 4;

// app().AktualneHaslo := the stored password (current user, else local
// machine); unchanged when neither holds one.
void CzytajHaslo();
// Stores app().AktualneHaslo for the current user. False with a Polish
// message in `blad` when it cannot be written; the store keeps what it held.
bool ZapiszHaslo(std::string* blad = nullptr);

// ---- login loop ----
inline constexpr int LiczbaProbLogowania = 3;
inline constexpr const char* KomunikatRezygnacji = "Rezygnacja z zalogowania";
inline constexpr const char* KomunikatKoncaAutoryzacji = "3 nieudane pr\xF3"
                                                         "by autoryzacji - zako\xF1"
                                                         "czenie dzia\xB3"
                                                         "ania programu.";
// "Błąd podczas autoryzacji! Próba N z 3"
std::string KomunikatBleduAutoryzacji(int proba);

enum class WynikOknaLogowania {
    Potwierdzono, // "&Potwierdź" or Enter; the window has set app().HasloLogowania
    Anulowano, // "Anuluj ": the window has said "Rezygnacja z zalogowania"
    Zamknieto, // any other closing
};
// The login of the first showing, on app().ProbaLogowania: shows the window
// until the typed text equals app().AktualneHaslo, at most three times, with
// `blad` showing the error boxes. True when logged in; false means the
// program ends. "Anuluj " ends the loop at once, without more boxes.
bool PetlaLogowania(const std::function<WynikOknaLogowania()>& pokazOkno,
                    const std::function<void(const std::string&)>& blad);

// ---- change-password dialog ----
inline constexpr const char* KomunikatHasloZmienione = "Has\xB3"
                                                       "o zosta\xB3"
                                                       "o zmienione";
// Enables "&Potwierdź": new and repeated at least 4 long and equal, the old
// one right, the new one different from the old field. Exact byte compares.
bool PolaPoprawne(std::string_view stare, std::string_view nowe, std::string_view powtorzone,
                  std::string_view aktualne);
// Stores `nowe` and only then puts it in force. False with a Polish message
// in `blad`: nothing stored, the old password stays in force.
bool ZmienHaslo(std::string_view nowe, std::string* blad = nullptr);
