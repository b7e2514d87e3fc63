<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>App link</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Configuring…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>The code is incorrect or has expired.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>All servers…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Launch at login</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>Buy VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Copy app link</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Copy access code</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Copy IP address</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Copy log</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Log in</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Log out</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Open log folder</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Remember code</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Show access code as QR code</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Are you sure you want to log out?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>The server list could not be loaded. Trying again…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>The service is having trouble. Please try again later.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>This user may not manage VPN connections on this computer.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>The VPN server did not accept the sign-in. Please try again later or contact support.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>The VPN server could not prove its identity, so no connection was made. Please try another location.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>The VPN server refused the connection. Please try another location.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>The VPN server does not answer. Please check your internet connection or try another location.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>The system's VPN service is not running. Please start it and try again.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Start Ulvex VPN automatically when you log in to your computer.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Access code copied</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Please enter your access code.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Unable to connect. Please check your internet connection and try again.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>copied</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>The server's response could not be read. Please try again later.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>The request could not be prepared. Please try again.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Hide Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Enter access code</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP address copied</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Log copied</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>No internet connection. Please check your network and try again.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Fill in your access code automatically the next time you log in.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>The request timed out. Please try again.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>The server is unavailable. Please try again later.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>Show %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Disconnecting…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Step %1 of 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Reconnecting…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Something went wrong while processing the request. Please try again later.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Launch at login could not be changed: the autostart entry in %1 could not be written.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Block traffic when the VPN is off</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>The code contains characters that cannot be part of it. Please type it again.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Connection type</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Connection log</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Enter a valid access code to continue.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Favorites</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Favorite: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>All servers</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Don't have an access code yet? Buy one and start browsing safely in minutes.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>This access code does not exist. Please check it and try again.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>This code is too long to show as a QR code. Copy it instead.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Time left: %1 d %2 h</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>secured</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>securely</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Select location</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Select server</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Surf the web securely</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>unsecured</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Your access code</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Your IP address</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Your location</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Your session has expired. Please log in again.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>An unknown error occurred. Please try again.</translation>
    </message>
</context>
</TS>
