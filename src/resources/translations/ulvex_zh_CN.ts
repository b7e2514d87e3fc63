<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>应用链接</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>正在配置…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>访问码不正确或已过期。</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>所有服务器…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>登录时启动</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>返回</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>购买 VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>复制应用链接</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>复制访问码</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>复制 IP 地址</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>复制日志</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>登录</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>退出登录</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>打开日志文件夹</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>记住访问码</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>以二维码显示访问码</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>密钥环仍处于锁定状态：您可以连接，但退出后不会记住 VPN 密码。</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>确定要退出登录吗？</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>无法加载服务器列表。正在重试…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>服务的证书被拒绝，因此未发送任何内容。连接可能遭到拦截。</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>服务出现问题，请稍后再试。</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>您的会话已结束：服务未续期。代码可能已过期，或在过多设备上使用。请重新登录。</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>此用户无权管理这台电脑上的 VPN 连接。</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>VPN 服务器未接受登录。请稍后重试或联系客服。</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>未安装 Ulvex VPN 可用的 VPN 服务。请安装 NetworkManager 的 strongSwan 插件（network-manager-strongswan）。</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN 服务器无法证明其身份，因此未建立连接。请尝试其他位置。</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>密钥环已锁定，因此无法读取 VPN 密码。请在提示时解锁密钥环，然后重新连接。</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>没有正在运行的密钥环，因此无法读取 VPN 密码。请重新连接，以便为本次会话重新提供密码。</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>VPN 服务器拒绝了连接。请尝试其他位置。</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN 服务器拒绝了连接或无法证明其身份，因此未建立连接。请尝试其他位置。</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>无法从密钥环读取 VPN 密码。请解锁密钥环后重试。</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>VPN 服务器没有响应。请检查网络连接或尝试其他位置。</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>系统的 VPN 服务未运行。请启动该服务后重试。</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>登录电脑时自动启动 Ulvex VPN。</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>访问码已复制</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>请输入您的访问码。</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>无法连接。请检查网络连接后重试。</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>已复制</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>无法读取服务器的响应。请稍后重试。</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>无法准备请求。请重试。</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>隐藏 Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>输入访问码</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP 地址已复制</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>日志已复制</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>没有网络连接。请检查网络后重试。</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>下次登录时自动填写您的访问码。</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>请求超时。请重试。</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>服务器不可用。请稍后重试。</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>显示 %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>正在断开连接…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>第 %1 步，共 2 步：%2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>正在重新连接…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>支持</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>处理请求时出错。请稍后重试。</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>无法更改登录时启动：无法写入 %1 中的自动启动项。</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>VPN 关闭时阻止流量</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>代码中含有不允许的字符，请重新输入。</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>连接类型</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>连接日志</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>请输入有效的访问码以继续。</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>收藏</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>收藏：%1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>全部服务器</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>从全球 100+ 台服务器中任选，尽享高级速度与隐私保护。</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>没有可用的密钥环：您可以登录并连接，但退出后不会记住登录。</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>还没有访问码？购买一个，几分钟后即可安全上网。</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>此访问码不存在。请检查后重试。</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>高级</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>此代码太长，无法显示为二维码。请改为复制它。</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>剩余时间：%1 天 %2 小时</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>已受保护</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>安全</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>选择位置</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>选择服务器</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>设置</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>安全畅游网络</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>未受保护</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>您的访问码</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>您的 IP 地址</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>您的位置</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>您的会话已过期。请重新登录。</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>断开连接</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>发生未知错误。请重试。</translation>
    </message>
</context>
</TS>
