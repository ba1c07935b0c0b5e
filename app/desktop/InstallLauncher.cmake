# Runs at install time: writes the launcher with the installed program's path in its Exec
# line and installs it into share/applications of the prefix. The desktop entry format
# wants a path with blanks or other reserved characters in double quotes, with ", `, $
# and \ escaped inside them, and a % doubled.
set(QRX_EXEC "${CMAKE_INSTALL_PREFIX}/quorax")
string(REPLACE "%" "%%" QRX_EXEC "${QRX_EXEC}")
if(QRX_EXEC MATCHES "[^A-Za-z0-9/._+-]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" QRX_EXEC "${QRX_EXEC}")
    string(REPLACE "\\" "\\\\" QRX_EXEC "${QRX_EXEC}")
    set(QRX_EXEC "\"${QRX_EXEC}\"")
endif()
configure_file("${QRX_DESKTOP_TEMPLATE}" "${QRX_DESKTOP_OUTPUT}" @ONLY)
file(INSTALL "${QRX_DESKTOP_OUTPUT}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
