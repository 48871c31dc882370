#pragma once
// The reasons a file operation fails that users meet most, in Romanian, the
// same words on every system: each backend maps its own error codes to them
// and shows any other reason in the system's words.

namespace file_reasons {

inline constexpr char kNoSuchFile[] = "Nu exista un astfel de fisier sau folder";
inline constexpr char kNotAFolder[] = "O parte a caii nu este un folder";
inline constexpr char kIsAFolder[] = "Este un folder";
inline constexpr char kDenied[] = "Permisiune refuzata";
inline constexpr char kNotPermitted[] = "Operatie nepermisa";
inline constexpr char kReadOnly[] = "Sistemul de fisiere permite doar citirea";
inline constexpr char kDiskFull[] = "Nu mai este spatiu liber pe disc";
inline constexpr char kQuota[] = "Cota de spatiu pe disc a fost depasita";
inline constexpr char kTooLarge[] = "Fisierul este prea mare";
inline constexpr char kIo[] = "Eroare de intrare/iesire";
inline constexpr char kBadName[] = "Numele fisierului nu este valid";
inline constexpr char kInUse[] = "Fisierul este folosit de alt program";
inline constexpr char kNotRegular[] =
    "Nu este un fisier obisnuit (este un dispozitiv sau o conducta)";

}  // namespace file_reasons
